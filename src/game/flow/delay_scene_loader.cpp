/*
 * Loads a named scene at once or after a wait; start(), direct calls and the "Load" operation all
 * end in the Load() without arguments. Each timed call starts its own routine, and nothing here
 * stops an earlier one that is still waiting.
 */
#include "game/flow/delay_scene_loader.h"

#include "platform/flow/flow_services.h"
#include "platform/runtime/world.h"

namespace game {

void DelaySceneLoader::start() { start_routine(delayed_load(delay)); }

void DelaySceneLoader::Load() { world().flow().scenes().load(sceneName); }

void DelaySceneLoader::Load(float seconds) { start_routine(delayed_load(seconds)); }

engine::routine DelaySceneLoader::delayed_load(float seconds) {
  // With no wait the body runs to the end inside start_routine, so the load happens in the call.
  if (seconds != 0) co_await engine::wait_seconds(seconds);
  // sceneName is read after the wait, so a change made meanwhile decides which scene loads.
  Load();
}

const engine::operation_table& DelaySceneLoader::operations() const {
  static const engine::operation_table table =
      engine::operation_table()
          .add<DelaySceneLoader>("Load", 0, 1,
                                 [](DelaySceneLoader& d, const engine::operation_args& a) {
                                   if (a.size() == 0) d.Load();
                                   else d.Load(a.number(0));
                                 })
          .add<DelaySceneLoader>("GetSceneName", 0, 0, [](DelaySceneLoader& d, const engine::operation_args&) {
            // The handler returns nothing, so the name goes to the log instead of the caller.
            d.world().log(engine::log_level::info, "DelaySceneLoader.GetSceneName: \"" + d.GetSceneName() + "\"",
                          &d.object());
          });
  return table;
}

}  // namespace game
