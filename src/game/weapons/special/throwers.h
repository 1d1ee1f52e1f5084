#pragma once
// The thrown explosives: the hand grenade and the remote charge. Both throw a physical copy of a
// template from the hand with an impulse along Shoot_start_point's forward axis.
#include <string_view>
#include <vector>

#include "game/weapons/special/special_weapon.h"

namespace game {

/// Thrown with a fixed impulse from the hand; the count only goes down.
/// Its magazine_current is what is left to throw; it has no reserve.
class throwing_weapon : public special_weapon, public weapon_magazine {
 public:
  engine::audio_clip blast_set_sound;  // the throw sound

  weapon_magazine* magazine() override { return this; }

 protected:
  /// Spawns `tpl` at Shoot_start_point, pushes it with `impulse` × its forward axis and plays the
  /// throw sound there. Returns the copy (null without a template or start point).
  engine::game_object* throw_copy(const engine::object_ref& tpl, float impulse);
  void show_mesh(const engine::object_ref& mesh, bool on);
};

/// The hand grenade: one throw per 0.541 s + 0.3 s while fire is held and grenades last.
class grenade : public throwing_weapon {
 public:
  engine::object_ref grenade_to_throw;  // template with a rigid body
  engine::object_ref grenade_mesh;      // the grenade in the hand (its renderer goes off when none is held)

  void start_weapon() override;
  void weapon_tick() override;
  std::string_view state_parameter() const override { return "grenade"; }

 private:
  engine::routine shoot();
};

/// The remote charge: one charge per press of fire; aim sets off every charge thrown so far, in
/// throw order.
class blast_set : public throwing_weapon {
 public:
  engine::object_ref blast_package;   // template with a rigid body and blast_set_itself
  engine::object_ref blast_set_mesh;  // the charge in the hand
  bool full_auto = false;             // when clear a throw ends by marking itself finished
  std::vector<engine::object_ref> Throwed_blast_sets;  // every charge thrown; dead ones are skipped
  bool finished_shoot = false;

  void weapon_tick() override;
  std::string_view state_parameter() const override { return "blast_set"; }

 private:
  engine::routine shoot();
};

}  // namespace game
