#pragma once
// A wheel of a vehicle: a suspension ray cast down from the wheel object's position on the vehicle's
// rigidbody (the nearest one on an ancestor). The wheels of one rigidbody form one vehicle. The wheel
// does not move its own object; game code turns the wheel meshes from rpm().
#include "platform/core/math.h"
#include "platform/scene/component.h"

namespace engine {

class rigidbody;

namespace physics_detail {
class backend;
class vehicle_action;
struct wheel_slot;
}

class wheel_collider : public component {
 public:
  float radius = 0.5f;
  float suspension_distance = 0.3f;  // metres of travel
  float spring = 35000;               // newtons per metre
  float damper = 4500;                // newton seconds per metre
  float mass = 20;
  float friction = 2;                 // tyre grip (friction slip)
  vec3 center{};                      // wheel centre in the object's local coordinates

  // Written by game code every step.
  float motor_torque = 0;  // newton metres, positive drives forward
  float brake_torque = 0;  // newton metres
  float steer_angle = 0;   // degrees about the vehicle's up axis, positive turns right

  /// Wheel speed in revolutions per minute, positive rolling forward.
  float rpm() const;
  /// Whether the wheel touched ground in the last step.
  bool is_grounded() const;
  /// Sub-stepping of this wheel's vehicle: below `speed_threshold` (m/s) the wheels are simulated in
  /// `steps_below` sub-steps per physics step, above it in `steps_above`.
  void configure_vehicle_substeps(float speed_threshold, int steps_below, int steps_above);
  /// Sub-steps per physics step of this wheel's vehicle below its speed threshold.
  int substeps_below() const { return substeps_below_; }
  rigidbody* attached_rigidbody() const;

  void on_enable() override;
  void on_disable() override;

 private:
  // Written by the simulation (and by configure_vehicle_substeps on every wheel of the vehicle).
  friend class physics_detail::backend;
  friend class physics_detail::vehicle_action;
  float substep_threshold_ = 1000;
  int substeps_below_ = 1, substeps_above_ = 1;
  float rpm_ = 0;
  bool grounded_ = false;
  physics_detail::wheel_slot* slot_ = nullptr;  // the simulation's record of this wheel
};

}  // namespace engine
