#pragma once
// Calls between subsystems whose target components are found at run time on hit or looked-at
// objects. Each target component implements the matching interface; a caller does
//   if (auto* t = obj.get_component<game::bunny_damage_target>()) t->take_dmg(dmg);
// and finds nothing (does nothing) while the target type does not exist yet.
// Add interfaces here; do not change existing ones without telling their users.

namespace game {

/// A rabbit hit zone (bunny_receive_dmg, on objects tagged "body").
struct bunny_damage_target {
  virtual void take_dmg(int dmg) = 0;
  virtual void Burn_me() = 0;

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

}  // namespace game
