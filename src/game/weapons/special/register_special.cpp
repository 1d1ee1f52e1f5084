#include "game/register_game.h"
#include "platform/level/registry.h"

namespace game {
/// Component types of the special weapons: melee weapons, grenade and area blast, remote charge,
/// launchers and their projectiles, flamethrower.
void register_special_weapons_components(engine::component_registry& /*reg*/) {}
}  // namespace game
