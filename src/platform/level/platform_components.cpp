/*
 * Runs four registration functions in turn on one registry; three are declared here by hand, so
 * their definitions must match these names and parameters.
 */
#include "platform/level/platform_components.h"

#include "platform/media/register_media.h"

namespace engine {

void register_physics_components(component_registry& reg);
void register_nav_components(component_registry& reg);
void register_flow_components(component_registry& reg);

void register_platform_components(component_registry& reg) {
  register_media_components(reg);
  register_physics_components(reg);
  register_nav_components(reg);
  register_flow_components(reg);
}

}  // namespace engine
