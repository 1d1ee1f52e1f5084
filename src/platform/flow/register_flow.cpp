#include "platform/level/registry.h"

namespace engine {
/// Component types of the flow layer.
void register_flow_components(component_registry& /*reg*/) {}
}  // namespace engine
