#include "game/register_game.h"
#include "platform/level/registry.h"

namespace game {
/// Component types of this subsystem.
void register_world_components(engine::component_registry& /*reg*/) {}
}  // namespace game
