#pragma once
// Breakable doors: a strength for the leaf and one for its glass. Below zero the leaf bursts into
// pre-placed debris (break_able) or drops off its hinge; the glass shatters below zero.
#include <vector>

#include "platform/scene/assets.h"
#include "platform/scene/component.h"
#include "platform/scene/ref.h"

namespace game {

class destroy_object : public engine::component {
 public:
  int strenght = 0;
  int glass_strenght = 0;
  /// The breaking operations act only on doors.
  bool is_door = false;
  /// Set: the door bursts into debris. Clear: it drops off its hinge.
  bool break_able = false;
  /// Bursting the door also shatters its glass.
  bool connected_glass = false;
  std::vector<engine::object_ref> break_pieces;
  std::vector<engine::object_ref> to_disaper;
  std::vector<engine::object_ref> break_pieces_glass;
  std::vector<engine::object_ref> to_disaper_glass;
  engine::object_ref door_without_glass;
  engine::audio_clip glass_breaks;

  /// Subtracts from the glass (is_glass) or the leaf; breaks the part once strictly below zero.
  void Input_damage(int value, bool is_glass);
  void Destroy_object();
  void Destroy_glass();
};

/// On a door's glass insert (tag "wood_door_glass"): forwards hits to the door's glass.
class to_parent_connect : public engine::component {
 public:
  engine::object_ref aim_object;
  void hitted_glass(int dmg);
};

}  // namespace game
