#include "platform/level/registry.h"

namespace engine {
/// Component types of the nav layer.
void register_nav_components(component_registry& /*reg*/) {}
}  // namespace engine
