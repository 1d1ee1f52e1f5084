/*
 * Appends a reference to the given object, without checking for duplicates.
 */
#include "game/enemies/targets_for_bunny.h"

namespace game {

void targets_for_bunny::Add_Target(engine::game_object& me) { bunny_targets.emplace_back(me); }

}  // namespace game
