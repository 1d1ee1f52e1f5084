#pragma once
// The drive model both vehicles share: W/S ramp a motor command, A/D a steering angle, in fixed
// steps per rendered frame (Driver steps 1 to 8) with four latched engine sounds; every physics
// step the commands reach the wheel colliders, the tilt is clamped to 45 degrees and the speed
// value is measured. The vehicles add their own visuals, forces and weapons around it.
#include <vector>

#include "game/vehicles/seat_block.h"
#include "platform/core/math.h"
#include "platform/scene/assets.h"
#include "platform/scene/ref.h"

namespace engine {
class audio_source;
class rigidbody;
class wheel_collider;
}  // namespace engine

namespace game {

/// A wheel pair.
struct AxleInfo {
  engine::ref<engine::wheel_collider> leftWheel;
  engine::ref<engine::wheel_collider> rightWheel;
  bool motor = false;     // the pair is driven
  bool steering = false;  // the pair steers
};

class drive_model : public vehicle_seats {
 public:
  // Authored.
  std::vector<AxleInfo> axleInfos;
  float maxMotorTorque = 0;
  float maxSteeringAngle = 0;  // to the right, degrees
  float minSteeringAngle = 0;  // to the left (negative), degrees
  float motor_speed = 0;       // motor command change per frame
  float steer_speed = 0;       // steering change per frame, degrees
  engine::ref<engine::audio_source> Audio_sourcee;
  engine::audio_clip idle_engine, engine_speed_up, engine_max;

  // Run-time state.
  float current_motor = 0;
  float current_steerAngle = 0;
  float rpm_ = 0;
  float current_speeed = 0;  // the speed value: |velocity| x 3
  float steer_position = 0.5f;
  bool idle_already = false, speed_up_already = false, max_already = false;

  /// Steps 1 to 8 of Driver(): throttle, run-down, sound latches, steering, steer_position.
  void drive_steps();
  void engine_sound(bool idle, bool speed_up, bool max_speed, bool Speed_down);
  /// Clamps the body's roll and then its pitch to at most 45 degrees either way.
  void roll_over_protection();

  /// The speed value of a velocity.
  static float speed_value(engine::vec3 velocity) { return velocity.magnitude() * 3; }

  static constexpr float brake_drag = 8;
  static constexpr float run_down_factor = 10;
  static constexpr float run_down_snap = 20;  // below this the running-down command drops to 0
  static constexpr float torque_divisor = 1.25f;
  static constexpr float lean_limit = 45;

 protected:
  /// Sub-stepping of the wheel simulation, set when the vehicle becomes enabled.
  void configure_wheels();
  /// The body on the vehicle's own object, or nullptr.
  engine::rigidbody* body() const;
  /// Physics step 1: current_speeed from the body's velocity.
  void measure_speed();
  /// Physics step: steering and motor to every wheel pair; the motor is cut off at `cutoff`.
  void drive_axles(float cutoff);
  /// Turns a wheel mesh by this step's share of rpm_ about its local y axis.
  void spin_wheel(const engine::object_ref& mesh) const;
};

}  // namespace game
