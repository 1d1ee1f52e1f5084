#pragma once
// The navigation service of a world (Recast/Detour inside). Placeholder until navigation lands.
#include "platform/runtime/world.h"

namespace engine {

class nav_world : public world_module {
 public:
  explicit nav_world(world& w) : world_(w) {}
  void frame_step(float dt) override;

 private:
  world& world_;
};

}  // namespace engine
