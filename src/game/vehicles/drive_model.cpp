/*
 * Turns the W/S and A/D keys into a motor command and a steering angle, picks the engine sound
 * that fits, and passes both commands to the wheel colliders. drive_steps() writes current_motor
 * and current_steerAngle, and drive_axles() reads them in the physics pass. measure_speed()
 * belongs before drive_axles(), which compares current_speeed with its cut-off, and spin_wheel()
 * after it, because it uses the rpm_ left there. The three latches carry over between frames so
 * that a sound starts once and not on each frame.
 */
#include "game/vehicles/drive_model.h"

#include <algorithm>

#include "platform/media/audio_source.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/wheel_collider.h"
#include "platform/runtime/world.h"

namespace game {

using engine::key;

void drive_model::drive_steps() {
  const auto& in = world().input();
  const bool w = in.get_key(key::W), s = in.get_key(key::S);
  // The commands step from wherever they are; they are never clamped to the limits.
  if (w) {
    if (current_motor < maxMotorTorque) current_motor += motor_speed;
    // Compared for exact equality, as is the full-throttle test below, so the steps have to land
    // on the limit: from 0, steps of 50 reach 1000 after 20 frames.
    if (current_motor != maxMotorTorque) {
      max_already = idle_already = false;
      if (current_motor < maxMotorTorque && !speed_up_already) {
        engine_sound(false, true, false, false);
        speed_up_already = true;
      }
    }
  }
  if (s) {
    if (current_motor > -maxMotorTorque) current_motor -= motor_speed;
    if (current_motor != -maxMotorTorque) {
      max_already = idle_already = false;
      if (current_motor < maxMotorTorque && !speed_up_already) {
        engine_sound(false, true, false, false);
        speed_up_already = true;
      }
    }
  }
  if (((w || s) && current_motor == maxMotorTorque) || current_motor == -maxMotorTorque) {
    idle_already = speed_up_already = false;
    if (!max_already) {
      engine_sound(false, false, true, false);
      max_already = true;
    }
  }
  if (!w && !s) {
    // The motor runs down ten times as fast as it runs up.
    if (current_motor < 0) {
      current_motor += run_down_factor * motor_speed;
      if (current_motor > -run_down_snap) current_motor = 0;
    } else if (current_motor > 0) {
      // With motor_speed 5 a command of 30 loses 50 and becomes -20; the snap below turns that
      // into 0, so the run-down cannot swing past zero into reverse.
      current_motor -= run_down_factor * motor_speed;
      if (current_motor < run_down_snap) current_motor = 0;
    }
    if (current_motor == 0) {
      speed_up_already = max_already = false;
      if (!idle_already) {
        engine_sound(true, false, false, false);
        idle_already = true;
      }
    }
    if (current_motor > 0 && current_motor < maxMotorTorque) {
      max_already = idle_already = false;
      // The run-up and run-down share this latch. Releasing W midway leaves it set and the playing
      // clip goes on; releasing at full throttle, where it was cleared, starts the reversed clip.
      if (!speed_up_already) {
        engine_sound(false, false, false, true);
        speed_up_already = true;
      }
    }
  }
  const bool d = in.get_key(key::D), a = in.get_key(key::A);
  if (d && current_steerAngle < maxSteeringAngle) current_steerAngle += steer_speed;
  if (a && current_steerAngle > minSteeringAngle) current_steerAngle -= steer_speed;
  if (!a && !d) {
    if (current_steerAngle < 0) current_steerAngle += steer_speed;
    if (current_steerAngle > 0) current_steerAngle -= steer_speed;
  }
  // With a limit of 30, an angle of 15 gives 0.75 and -30 gives 0. Testing for zero first also
  // avoids 0 / 0 when the limit is 0.
  steer_position = current_steerAngle == 0 ? 0.5f : 0.5f + 0.5f * current_steerAngle / maxSteeringAngle;
}

void drive_model::engine_sound(bool idle, bool speed_up, bool max_speed, bool Speed_down) {
  auto* src = Audio_sourcee.get();
  if (!src) return;
  const float clip_end = engine_speed_up ? engine_speed_up->length - 0.01f : 0.0f;
  // Half the maximum command gives 1.7 * 0.5 = 0.85 seconds. The bounds keep the start inside the
  // clip, and at 0 when there is no clip.
  const float t = std::max(0.0f, std::min(1.7f * (1 - current_motor / maxMotorTorque), clip_end));
  if (idle && current_motor == 0) {
    src->clip = idle_engine;
    src->set_volume(1);
    src->set_time(0);
    src->play();
  }
  // The run-up clip, forwards for a run-up and backwards (pitch -1) for a run-down.
  auto run_up = [&](float pitch) {
    src->clip = engine_speed_up;
    src->set_pitch(pitch);
    src->set_time(t);
    src->set_volume(0.5f);
    src->play();
  };
  if (Speed_down) run_up(-1);
  if (speed_up) run_up(1);
  if (max_speed) {
    src->clip = engine_max;
    src->set_pitch(1);
    src->set_time(0);
    src->play();
  }
}

void drive_model::roll_over_protection() {
  auto& tr = transform();
  const engine::vec3 e = tr.local_euler_angles();
  // Expects angles from 0 to 360, where a lean to the other side reads above 180: 300 is raised to
  // 315 and 70 is lowered to 45.
  auto clamp_lean = [](float a) {
    if (a > 180 && a < 360) a = std::max(a, 360 - lean_limit);
    if (a > 0 && a < 180) a = std::min(a, lean_limit);
    return a;
  };
  const float roll = clamp_lean(e.z), pitch = clamp_lean(e.x);
  // Writing the unchanged angles back would only teleport the body onto its own pose.
  if (roll != e.z || pitch != e.x) tr.set_local_euler_angles({pitch, e.y, roll});
}

void drive_model::configure_wheels() {
  if (auto* w = object().get_component_in_children<engine::wheel_collider>(true)) w->configure_vehicle_substeps(2500, 20, 20);
}

engine::rigidbody* drive_model::body() const { return get_component<engine::rigidbody>(); }

void drive_model::measure_speed() {
  if (auto* rb = body()) current_speeed = speed_value(rb->velocity());
}

void drive_model::drive_axles(float cutoff) {
  const bool braking = world().input().get_key(key::Space);
  for (auto& axle : axleInfos) {
    auto* left = axle.leftWheel.get();
    auto* right = axle.rightWheel.get();
    if (axle.steering) {
      if (left) left->steer_angle = current_steerAngle;
      if (right) {
        right->steer_angle = current_steerAngle;
        current_steerAngle = right->steer_angle;
      }
    }
    if (axle.motor) {
      // A command of 1000 gives a torque of 800. At or above the cut-off the wheels get 0, while
      // current_motor itself is kept.
      const float torque = current_speeed < cutoff ? current_motor / torque_divisor : 0;
      if (left) left->motor_torque = torque;
      if (right) right->motor_torque = torque;
      // Writing 0 without Space matters, since the drag would otherwise stay on after braking.
      // Only motor pairs reach this line.
      if (auto* rb = body()) rb->drag = braking ? brake_drag : 0;
      if (left) rpm_ = left->rpm();
    }
  }
}

void drive_model::spin_wheel(const engine::object_ref& mesh) const {
  if (auto* m = mesh.get()) m->transform().rotate(engine::vec3{0, -(rpm_ / 60 * 360), 0}, engine::space::self);
}

}  // namespace game
