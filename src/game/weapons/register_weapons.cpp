#include "game/register_game.h"
#include "platform/level/registry.h"

namespace game {
void register_firearms_components(engine::component_registry& reg);

/// Component types of this subsystem.
void register_weapons_components(engine::component_registry& reg) { register_firearms_components(reg); }
}  // namespace game
