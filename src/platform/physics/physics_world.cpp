#include "platform/physics/physics_world.h"

namespace engine {
void physics_world::fixed_step(float) {}
}  // namespace engine
