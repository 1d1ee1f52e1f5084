#pragma once
// The physics service of a world (Bullet inside). Placeholder until the physics layer lands.
#include "platform/runtime/world.h"

namespace engine {

class physics_world : public world_module {
 public:
  explicit physics_world(world& w) : world_(w) {}
  void fixed_step(float dt) override;

 private:
  world& world_;
};

}  // namespace engine
