#pragma once
// Scene flow and platform services of a world: scene manager, persistent settings, platform
// queries, web addresses and the advert SDK port. They outlive scene changes.
#include "platform/runtime/world.h"

namespace engine {

class flow_services : public world_module {
 public:
  explicit flow_services(world& w) : world_(w) {}

 private:
  world& world_;
};

}  // namespace engine
