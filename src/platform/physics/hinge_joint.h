#pragma once
// A hinge between this object's rigidbody and `connected_body` (or the world when empty).
// Destroying the component (or switching it off) frees the body.
#include "platform/core/math.h"
#include "platform/scene/component.h"
#include "platform/scene/ref.h"

namespace engine {

class rigidbody;

namespace physics_detail {
class backend;
struct joint_slot;
}

/// The hinge motor, read and written as a whole (motor(), change it, set_motor()).
struct joint_motor {
  float target_velocity = 0;  // degrees per second about the axis (right-hand rule)
  float force = 0;            // greatest torque the motor applies, newton metres
  bool free_spin = false;     // the motor only speeds the hinge up, never brakes it
};

struct joint_limits {
  float min = 0;  // degrees from the pose the joint was made in
  float max = 0;
};

class hinge_joint : public component {
 public:
  ref<rigidbody> connected_body;  // empty: hinged to the world
  vec3 anchor{};                  // pivot in this object's local coordinates
  vec3 axis{0, 1, 0};             // hinge axis in this object's local coordinates
  bool use_limits = false;
  joint_limits limits;
  bool use_motor = false;

  joint_motor motor() const { return motor_; }
  void set_motor(joint_motor m);
  /// Current hinge angle in degrees from the pose the joint was made in.
  float angle() const;
  /// Current hinge speed in degrees per second.
  float velocity() const;

  void on_enable() override;
  void on_disable() override;

  joint_motor motor_;  // registered as the "motor" field

 private:
  friend class physics_detail::backend;
  physics_detail::joint_slot* slot_ = nullptr;  // the simulation's record of this joint
};

}  // namespace engine
