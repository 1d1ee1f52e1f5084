/*
 * Adds the rabbits' target registry to the component registry by name, with its target list marked
 * as state.
 */
#include "game/enemies/targets_for_bunny.h"
#include "game/register_game.h"
#include "platform/level/registry.h"

namespace game {
/// Component types of this subsystem.
void register_enemies_components(engine::component_registry& reg) {
  reg.add<targets_for_bunny>("targets_for_bunny")
      .field("bunny_targets", &targets_for_bunny::bunny_targets, engine::field_role::state);
}
}  // namespace game
