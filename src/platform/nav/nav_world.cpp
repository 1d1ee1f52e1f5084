#include "platform/nav/nav_world.h"

namespace engine {
void nav_world::frame_step(float) {}
}  // namespace engine
