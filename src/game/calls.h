#pragma once
// Calls between subsystems whose target components are found at run time on hit or looked-at
// objects. Each target component implements the matching interface; a caller does
//   if (auto* t = obj.get_component<game::bunny_damage_target>()) t->take_dmg(dmg);
// and finds nothing (does nothing) while the target type does not exist yet.
// Add interfaces here; do not change existing ones without telling their users.

#include <string>

namespace engine {
class game_object;
}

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

}  // namespace game
