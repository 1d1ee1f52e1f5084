#include "game/enemies/targets_for_bunny.h"

#include "game/world/tags.h"
#include "platform/runtime/world.h"

namespace game {

void targets_for_bunny::Add_Target(engine::game_object& me) { bunny_targets.emplace_back(me); }

targets_for_bunny* find_target_registry(engine::world& w) {
  auto* holder = w.find_with_tag(tags::targets);
  return holder ? holder->get_component<targets_for_bunny>() : nullptr;
}

}  // namespace game
