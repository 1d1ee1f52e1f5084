#include "platform/level/platform_components.h"

#include "platform/media/register_media.h"

namespace engine {

void register_platform_components(component_registry& reg) {
  register_media_components(reg);
}

}  // namespace engine
