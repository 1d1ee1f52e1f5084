#pragma once
// A seated character: the animated figure of one vehicle seat, active exactly while the seat is
// taken. Late in each frame it runs its seat's pass: drives the vehicle from the driver's seat,
// moves the player to another seat (F1 to F4), lets the player out (X), turns its head with the
// view input and toggles the seat camera (Q).
#include <vector>

#include "platform/core/math.h"
#include "platform/scene/component.h"
#include "platform/scene/ref.h"

namespace engine {
class animator;
}

namespace game {

class vehicle_seats;

class driver_script : public engine::component {
 public:
  bool is_driver = false;
  bool is_co_driver_1 = false, is_co_driver_2 = false, is_co_driver_3 = false;  // eight-wheeler seats
  engine::ref<engine::animator> ani;
  engine::object_ref vehicle;  // carries quad_controll or controll_8x8
  std::vector<engine::object_ref> skins;  // in the player's skin order
  int skin_ID = 0;
  bool already_left = false;
  bool is_quad = false, is_8x8 = false;
  engine::object_ref TANK_camera, TANK_camera_3rd;
  engine::object_ref head_bone;
  float min_angle_head = 0, max_angle_head = 0;
  float saved_roation_y_head = 0, saved_roation_z_head = 0;
  float head_speed = 0;
  bool is_toggled = false;
  bool vehicle_cam_is_3rd = false;
  bool block_first_person_view = false;
  engine::object_ref vehicle_camera;

  void on_enable() override;
  void start() override;
  void late_update() override;
  /// Head turn and camera toggle, the end of every pass.
  void aimming_vehicle();

  /// Local angles the head bone returns to when the character leaves or changes seat.
  static constexpr engine::vec3 rest_head_angles{1.369f, -6.016f, 6.212f};
  static constexpr int legs_driver = 6, legs_passenger = 7;

 private:
  void quad_pass(vehicle_seats& v);
  void eight_wheeler_pass(vehicle_seats& v);
  /// One seat block of the eight-wheeler: `seat` is this block's seat, `keys` the seat each of
  /// F1 to F4 leads to (-1 for none).
  void eight_wheeler_seat(vehicle_seats& v, int seat, const int (&keys)[4]);
  void leave(vehicle_seats& v, int seat);
  void move(vehicle_seats& v, int from, int to);
  void set_legs(int value);
  void set_active(const engine::object_ref& o, bool on);
};

}  // namespace game
