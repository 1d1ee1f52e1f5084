#pragma once
// A hit zone of a rabbit: one on every ragdoll part (a collider tagged "body"). Every damage source
// addresses the zone it touched, never the rabbit. The head zone doubles what it passes on, wears
// its own durability by the same doubled amount and, once that is below zero, breaks the head off.
#include "game/subsystem_calls.h"
#include "platform/scene/component.h"
#include "platform/scene/ref.h"

namespace game {

class killer_bunny;

class bunny_receive_dmg : public engine::component, public bunny_damage_target {
 public:
  bool is_head = false;
  /// Remaining durability of the head (head zone only); breaks strictly below 0.
  int head_break_force = 100;
  /// Head pieces, activated when the head breaks.
  engine::object_ref If_head_then_parts;
  /// Headless body mesh, activated when the head breaks.
  engine::object_ref killer_buny_without_head;
  /// Intact body mesh, deactivated when the head breaks.
  engine::object_ref main_bunny_skin;
  /// The rabbit's root object, which carries killer_bunny.
  engine::object_ref bunny_main;
  /// Set by the rabbit when it dies.
  bool dead = false;

  /// Body zone: passes `dmg` to a living rabbit. Head zone: wears the head by 2 * dmg (breaking it
  /// below 0, dead rabbit or not), then passes 2 * dmg to a living rabbit.
  void take_dmg(int dmg) override;
  /// Breaks the head off: meshes swapped, the zone's box collider and the zone itself removed.
  void head_break();
  /// Sets the rabbit burning (nothing without a rabbit).
  void Burn_me() override;
  bool is_head_zone() const override { return is_head; }

  /// The rabbit this zone belongs to, or nullptr.
  killer_bunny* rabbit() const;
};

}  // namespace game
