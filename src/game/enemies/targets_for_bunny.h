#pragma once
// The registry of everything the rabbits hunt: one per level, on the object tagged "targets".
//
// Who registers: the player controller once when it starts, and each seated character of a vehicle
// once when it starts (the first time its seat is taken), through the target_registry interface:
//   if (auto* holder = world().find_with_tag("targets"))
//     if (auto* reg = holder->get_component<game::target_registry>()) reg->Add_Target(object());
// Rabbits read the list on every 0.4 s tick: they sort it by straight-line distance (ties keep
// registration order) and chase the nearest entry whose object's own active flag is set, so a
// target stops being hunted while its object is switched off (the player while seated) and is
// hunted again once it is on. A destroyed target is skipped. Positions are the objects' own: a
// rabbit strikes when the object's origin is nearer than its hit_range.
#include <vector>

#include "game/subsystem_calls.h"
#include "platform/scene/component.h"
#include "platform/scene/ref.h"

namespace game {

class targets_for_bunny : public engine::component, public target_registry {
 public:
  /// Every registered target in registration order. Entries are never removed, and the same
  /// object may be registered twice.
  std::vector<engine::object_ref> bunny_targets;

  /// Appends `me` to bunny_targets.
  void Add_Target(engine::game_object& me) override;
};

}  // namespace game
