/*
 * Adds the quad's own seats and moving parts to the shared drive model. Each fixed step measures
 * speed before the needles are set and drives the axles before the knuckles and handlebar take
 * current_steerAngle, while Driver() runs separately and passes steer_position to the seated
 * character's animator.
 */
#include "game/vehicles/quad_controll.h"

#include "game/vehicles/driver_script.h"
#include "platform/media/animator.h"
#include "platform/runtime/world.h"

namespace game {

using engine::vec3;

seat_fields quad_controll::seat(int index) {
  switch (index) {
    case 0: return {&driver, &driving_sit, &driver_seat_player};
    case 1: return {&co_driver, &driving_co_sit, &driver_co_seat_player};
    default: return {};
  }
}

void quad_controll::Driver() {
  drive_steps();
  if (auto* d = driver.get())
    if (auto* s = d->get_component<driver_script>())
      if (auto* a = s->ani.get()) a->set_float("steer_speed", steer_position);
}

void quad_controll::on_enable() { configure_wheels(); }

void quad_controll::fixed_update() {
  measure_speed();
  roll_over_protection();
  Value_gui();
  spin_wheel(front_right_wheel_mesh);
  spin_wheel(front_left_wheel_mesh);
  spin_wheel(back_right_wheel_mesh);
  spin_wheel(back_left_wheel_mesh);
  drive_axles(motor_cutoff);
  for (auto* k : {&front_right_wheel_steer, &front_left_wheel_steer})
    if (auto* o = k->get()) o->transform().set_local_euler_angles({current_steerAngle, -89.99001f, -0.013f});
  if (auto* h = handlebar.get()) h->transform().set_local_euler_angles({0.001f, 0.001f, current_steerAngle});
}

void quad_controll::Value_gui() {
  auto needle = [](const engine::object_ref& o, float z) {
    if (auto* n = o.get()) {
      auto& t = n->transform();
      const vec3 e = t.local_euler_angles();
      t.set_local_euler_angles({e.x, e.y, z});
    }
  };
  // Zero torque rests at -90 degrees, full forward at 190; half of maxMotorTorque gives 0.5 * 280
  // - 90 = 50.
  needle(torque_pointer, current_motor / maxMotorTorque * 280 - 90);
  // The factor is 1/70: speed value 35 gives 45 degrees, 70 gives 180, and nothing clamps higher
  // values.
  needle(speed_pointer, current_speeed * 0.014285714f * 270 - 90);
}

}  // namespace game
