#include "game/register_game.h"
#include "platform/level/registry.h"

namespace game {
/// Component types of the firearms: the hand-held guns and the muzzle flash.
void register_firearms_components(engine::component_registry& /*reg*/) {}
}  // namespace game
