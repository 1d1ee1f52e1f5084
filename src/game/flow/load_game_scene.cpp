/*
 * Waits briefly, then starts a second routine that loads the chosen level asynchronously and
 * copies its progress to the bar once per frame.
 */
#include "game/flow/load_game_scene.h"

#include "platform/flow/flow_services.h"
#include "platform/runtime/world.h"

namespace game {

void LoadGameScene::start() { start_routine(begin()); }

engine::routine LoadGameScene::begin() {
  co_await engine::wait_seconds(0.3f);
  start_routine(load_level());
}

engine::routine LoadGameScene::load_level() {
  auto& flow = world().flow();
  const std::string name = flow.settings().get_string("LevelName", "GameScene");
  auto load = flow.scenes().load_async(name);
  // A load that is already done skips the loop, leaving the bar untouched.
  while (!load->done()) {
    _loadingImage->set_fill_amount(load->progress());
    co_await engine::next_frame();
  }
}

}  // namespace game
