/*
 * Fills a progress bar in random steps, waiting after each one for as many seconds as it added, so
 * the waits total 1 to about 1.1 seconds.
 */
#include "game/flow/random_step_loaders.h"

#include "platform/flow/flow_services.h"
#include "platform/runtime/world.h"

namespace game {

void random_step_loader::start() { start_routine(fill_and_load()); }

engine::routine random_step_loader::fill_and_load() {
  float t = 0;
  for (;;) {
    const float s = draw_step ? draw_step(0.01f, 0.1f) : world().random().range(0.01f, 0.1f);
    t += s;
    _loadingImage->set_fill_amount(t);
    co_await engine::wait_seconds(s);
    // Tested after the wait, so the full bar stays up for its last step.
    if (t >= 1) break;
  }
  world().flow().scenes().load_async(destination());
}

}  // namespace game
