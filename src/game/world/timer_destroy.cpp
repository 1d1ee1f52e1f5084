/*
 * Schedules the removal once, at start, so later changes to ticks or to_destory have no effect.
 */
#include "game/world/timer_destroy.h"

#include "platform/runtime/world.h"

namespace game {

void timer_destroy::start() {
  const auto delay = static_cast<float>(delay_seconds(ticks));
  world().destroy(object(), delay);
  if (multipy_timer)
    for (auto& r : to_destory)
      if (auto* o = r.get()) world().destroy(*o, delay);
}

}  // namespace game
