#pragma once
// The registry of everything the rabbits hunt: one per level, on the object tagged "targets".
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

  void Add_Target(engine::game_object& me) override;
};

}  // namespace game
