/*
 * Runs the flash by frame count, not by clock: start() prepares the first scale of both phases,
 * and update() spends the growth budget, then the shrink budget, one step per frame.
 */
#include "game/weapons/firearms/muzzle_flash.h"

#include "platform/runtime/world.h"

namespace game {

using engine::vec3;

void muzzle_flash::start() {
  const vec3 s = transform().local_scale();
  scale_increase = s + vec3{step_size_increase, step_size_increase, step_size_increase};
  scale_decrease = s + vec3{step_size_decrease, step_size_decrease, step_size_decrease};
}

void muzzle_flash::update() {
  if (auto* o = origin.get()) transform().set_position_and_rotation(o->transform().position(), o->transform().rotation());
  // While origin exists its rotation is copied anew each frame, so this random turn replaces the
  // last one and does not add up.
  transform().rotate(vec3::forward(), static_cast<float>(world().random().range(0, 90)));
  if (increase_time > 0) {
    increase_time -= step_size_increase;
    transform().set_local_scale(scale_increase);
    scale_increase = scale_increase + vec3{step_size_increase, step_size_increase, step_size_increase};
  } else {
    // With increase_time 0.5 and a step of 0.25, frames one and two grow; frame three lands here
    // and already shrinks.
    max_size_reached = true;
  }
  if (decrease_time > 0 && max_size_reached) {
    decrease_time -= step_size_decrease;
    transform().set_local_scale(scale_decrease);
    scale_decrease = scale_decrease - vec3{step_size_decrease, step_size_decrease, step_size_decrease};
  }
  // The shrinking phase restarts from the starting scale, not from the grown one.
  if (decrease_time == 0 || (decrease_time < 0 && max_size_reached)) world().destroy(object());
}

}  // namespace game
