#pragma once
// Calls between subsystems: interfaces that the called components implement, so that a caller
// needs no header of the callee's subsystem. A caller finds the callee at run time on a hit,
// looked-at or carried object:
//   if (auto* t = obj.get_component<game::bunny_damage_target>()) t->take_dmg(dmg);
// and finds nothing (does nothing) while the callee's type does not exist yet.
// Add interfaces here; do not change existing ones without telling their users.

#include <string>
#include <string_view>

namespace engine {
class game_object;
}

namespace game {

/// A rabbit hit zone (bunny_receive_dmg, on objects tagged "body").
struct bunny_damage_target {
  virtual void take_dmg(int dmg) = 0;
  virtual void Burn_me() = 0;
  /// The zone is the rabbit's head (melee strikes it four times as hard).
  virtual bool is_head_zone() const = 0;

 protected:
  ~bunny_damage_target() = default;
};

/// A lever thrown by the use action, shots, melee and vehicle contact (lever).
struct lever_target {
  virtual void Input() = 0;

 protected:
  ~lever_target() = default;
};

/// A door swung by the use action on "wood_door" / "metall_door" (door).
struct door_target {
  virtual void door_execute() = 0;

 protected:
  ~door_target() = default;
};

/// A pickup's identity (equipment, tag "eq"): `ID` is a weapon key or an attachment key.
struct equipment_target {
  virtual const std::string& equipment_ID() const = 0;

 protected:
  ~equipment_target() = default;
};

/// Boarding a vehicle into its first free seat, from the use action on "vehicle" (vehicle_enter).
struct vehicle_enter_target {
  virtual void send_enter_request(engine::game_object& player, int Skin_ID_) = 0;

 protected:
  ~vehicle_enter_target() = default;
};

/// Boarding the eight-wheeler, from the use action on "8x8" (controll_8x8).
struct controll_8x8_target {
  virtual void enter_vehicle(engine::game_object& player, int Skin_ID) = 0;

 protected:
  ~controll_8x8_target() = default;
};

/// The rabbits' target registry (targets_for_bunny, on the object tagged "targets"): the player
/// object and every seated character register themselves with it.
struct target_registry {
  virtual void Add_Target(engine::game_object& me) = 0;

 protected:
  ~target_registry() = default;
};

// ---- weapons ---------------------------------------------------------------------------------------

/// The cartridge counters of a weapon with a magazine. A weapon inherits it and registers the two
/// members as its fields under these names; `stored_bullets` stays unregistered (and 0) on a weapon
/// without a reserve (blast_set, grenade).
struct weapon_magazine {
  int magazine_current = 0;  // cartridges (grenades, charges) ready to use
  int stored_bullets = 0;    // reserve cartridges
};

/// What every carried weapon offers (firearms, melee weapons, explosives, launchers, flamethrower),
/// so the player's roster switches all thirty without knowing their classes. The weapon component
/// sits on its carried object under the player; the roster finds it there with
/// get_component<game::weapon>().
struct weapon {
  /// The equip routine: run by the weapon's own start() and again by the roster each time the
  /// weapon is selected (after turn_off_weapon() on every weapon and activating its object).
  virtual void start_weapon() = 0;
  /// The per-tick step: input, fire gate, reload, animator and aim camera. The weapon's own
  /// update() runs it every rendered frame, or its fixed_update() every fixed step for the models
  /// that tick there; nothing else calls it.
  virtual void weapon_tick() = 0;
  /// Reads "Fire1" / "Fire2" into the weapon's button flags and follows the third-person toggle.
  virtual void Input_Status() = 0;
  /// Puts the weapon away (animator state -1, attachments hidden). Called by the roster on every
  /// weapon, carried or not, whenever any weapon is selected.
  virtual void turn_off_weapon() = 0;
  /// Eases the aim camera toward the position of the weapon's current view.
  virtual void cam_equipment() = 0;
  /// The cartridge counters for the ammunition line, or null for a weapon without a magazine.
  virtual weapon_magazine* magazine() { return nullptr; }

 protected:
  ~weapon() = default;
};

/// A gun that takes attachments (the eighteen with a carried-gun flag). The attachment pickup rules
/// set its mount flags by name, then call change_equipment() once the flags are final.
struct attachment_mount {
  /// The mount flag named `flag` ("red_dot_a_bool", "Equipment_holder_b_bool", ...), or null when
  /// this gun has no such flag.
  virtual bool* mount_flag(std::string_view flag) = 0;
  /// Shows the mounted attachments and applies what they change (muzzle point, sound, sights).
  virtual void change_equipment() = 0;

 protected:
  ~attachment_mount() = default;
};

}  // namespace game
