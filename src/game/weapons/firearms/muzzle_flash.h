#pragma once
// The muzzle flash: follows the muzzle point it was spawned at, spins, grows, shrinks from its
// starting scale and removes itself.
#include "platform/core/math.h"
#include "platform/scene/component.h"
#include "platform/scene/ref.h"

namespace game {

class muzzle_flash : public engine::component {
 public:
  engine::object_ref origin;  // code: the muzzle point, set by the firearm right after spawning
  float increase_time = 0;    // growth budget, spent in steps of step_size_increase
  float decrease_time = 0;    // shrink budget, spent in steps of step_size_decrease
  float step_size_increase = 0;
  float step_size_decrease = 0;
  bool max_size_reached = false;
  engine::vec3 scale_increase{};
  engine::vec3 scale_decrease{};

  void start() override;
  void update() override;
};

}  // namespace game
