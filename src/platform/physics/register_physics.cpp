#include "platform/level/registry.h"

namespace engine {
/// Component types of the physics layer.
void register_physics_components(component_registry& /*reg*/) {}
}  // namespace engine
