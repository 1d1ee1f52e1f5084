#pragma once
// The registry of everything the rabbits hunt: one per level, on the object tagged "targets".
//
// Who registers: the player controller once when it starts, and each seated character of a vehicle
// once when it starts (the first time its seat is taken). Register through
//   if (auto* reg = game::find_target_registry(world())) reg->Add_Target(object());
// Rabbits read the list on every 0.4 s tick: they sort it by straight-line distance (ties keep
// registration order) and chase the nearest entry whose object's own active flag is set, so a
// target stops being hunted by deactivating its object (the player while seated) and is hunted
// again once it is active. A destroyed target is skipped.
#include <vector>

#include "platform/scene/component.h"
#include "platform/scene/ref.h"

namespace engine {
class world;
}

namespace game {

class targets_for_bunny : public engine::component {
 public:
  /// Every registered target in registration order. Entries are never removed, and the same
  /// object may be registered twice.
  std::vector<engine::object_ref> bunny_targets;

  /// Appends `me` to bunny_targets.
  void Add_Target(engine::game_object& me);
};

/// The registry on the first active object tagged "targets", or nullptr when the level has none.
targets_for_bunny* find_target_registry(engine::world& w);

}  // namespace game
