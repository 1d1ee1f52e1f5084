#pragma once
// The quad bike: the shared drive model on four wheel colliders, a driver's and a passenger seat,
// dashboard needles, spinning wheel meshes, steering knuckles and the handlebar.
#include "game/vehicles/drive_model.h"

namespace game {

class quad_controll : public drive_model {
 public:
  engine::object_ref front_right_wheel_steer, front_left_wheel_steer;
  engine::object_ref front_right_wheel_mesh, front_left_wheel_mesh, back_right_wheel_mesh, back_left_wheel_mesh;
  engine::object_ref handlebar;
  engine::object_ref torque_pointer, speed_pointer;

  // Passenger seat.
  engine::object_ref co_driver;
  bool driving_co_sit = false;
  engine::object_ref driver_co_seat_player;

  vehicle_kind kind() const override { return vehicle_kind::quad; }
  int seat_count() const override { return 2; }
  seat_fields seat(int index) override;

  void enter_vehicle(engine::game_object& player, int Skin_ID) { board(player, Skin_ID); }
  void Driver() override;

  void on_enable() override;
  /// The physics pass, every fixed step, driven or not.
  void fixed_update() override;
  void Value_gui();

  static constexpr float motor_cutoff = 70;
};

}  // namespace game
