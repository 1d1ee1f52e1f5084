/*
 * Supplies the eight-wheeler's seats and its work on enabling, in each fixed step and while
 * driven. The fixed step measures speed, applies forces and then poses the wheels, while Driver()
 * handles weapons, driving, turret and display in that order. Both work on the vehicle's own
 * fields.
 */
#include "game/vehicles/controll_8x8.h"

#include "platform/physics/rigidbody.h"
#include "platform/runtime/world.h"

namespace game {

// Returns addresses of this vehicle's members, not copies. Index 0 is the driver, 1 to 3 are the
// co-drivers, and any other index gives a default seat_fields.
seat_fields controll_8x8::seat(int index) {
  switch (index) {
    case 0: return {&driver, &driving_sit, &driver_seat_player};
    case 1: return {&co_driver_1, &driving_co_sit_1, &driver_co_seat_1_player};
    case 2: return {&co_driver_2, &driving_co_sit_2, &driver_co_seat_2_player};
    case 3: return {&co_driver_3, &driving_co_sit_3, &driver_co_seat_3_player};
    default: return {};
  }
}

void controll_8x8::driver_seat_given() {
  if (auto* c = TANK_camera.get()) c->set_active(true);
}

void controll_8x8::Driver() {
  switch_weapon();
  // Pitch bookkeeping: canon_stable becomes the hull's pitch change over the last frame.
  const float hull_pitch = transform().local_euler_angles().x;
  convert_euler(saved_a, hull_pitch);
  saved_a = hull_pitch;
  shooting();
  drive_steps();
  aim_turret();
  _8x8_gui();
}

void controll_8x8::on_enable() {
  configure_wheels();
  // A reload or burst cut off by disabling the vehicle must not block the weapons afterwards.
  in_reload = false;
  in_shoot = false;
  for (auto* rb : object().get_components<engine::rigidbody>()) rb->center_of_mass = centre_of_mass;
  // Grows the list to four entries but never shortens it, so existing entries survive enabling
  // again.
  if (all_rockets_loaded.size() < 4) all_rockets_loaded.resize(4);
}

void controll_8x8::fixed_update() {
  measure_speed();
  roll_over_protection();
  if (auto* rb = body()) rb->add_force(lift);
  drive_axles(motor_cutoff);
  for (auto* m : {&right_1_wheel_mesh, &right_2_wheel_mesh, &right_3_wheel_mesh, &right_4_wheel_mesh, &left_1_wheel_mesh,
                  &left_2_wheel_mesh, &left_3_wheel_mesh, &left_4_wheel_mesh})
    spin_wheel(*m);
  for (auto* k : {&right_1_wheel_STEER, &left_1_wheel_STEER, &right_2_wheel_STEER, &left_2_wheel_STEER})
    if (auto* o = k->get()) o->transform().set_local_euler_angles({current_steerAngle, -89.0f, -0.013f});
}

}  // namespace game
