#pragma once
// A simulated body. Colliders on its object and on descendants (down to the next rigidbody) form its
// shape. Fields are read by the simulation before every step, so game code may change them any time.
#include <cstdint>

#include "platform/core/math.h"
#include "platform/scene/component.h"

namespace engine {

namespace physics_detail {
class backend;
struct body_slot;
}

enum class force_mode {
  force,            // continuous force in newtons, applied over the next step (mass-dependent)
  impulse,          // instantaneous change of momentum: velocity += impulse / mass
  velocity_change,  // instantaneous change of velocity, mass ignored
  acceleration,     // continuous acceleration over the next step, mass ignored
};

class rigidbody : public component {
 public:
  float mass = 1;           // kilograms; must be > 0 unless kinematic
  float drag = 0;           // linear drag: velocity *= 1 / (1 + drag * dt) per step
  float angular_drag = 0.05f;
  bool use_gravity = true;
  bool is_kinematic = false;  // moved only by its transform / move_position, pushes others
  /// Physics layer only: some pending_force_ ... below is set (kept beside the fields the
  /// simulation reads every step, so that a body with nothing pending costs one look).
  bool forces_pending_ = false;
  /// Centre of mass in the object's local coordinates (default: the object's origin).
  vec3 center_of_mass{};

  vec3 velocity() const;
  void set_velocity(vec3 v);
  /// Radians per second, world axes.
  vec3 angular_velocity() const;
  void set_angular_velocity(vec3 w);

  /// Adds a force at the centre of mass. Every mode wakes a sleeping body.
  void add_force(vec3 f, force_mode mode = force_mode::force);
  void add_torque(vec3 t, force_mode mode = force_mode::force);
  /// Force `f` applied at the world point `p` (adds the torque of the lever arm).
  void add_force_at_position(vec3 f, vec3 p, force_mode mode = force_mode::force);
  /// Explosion-style force: with d the distance from `centre` to the body's centre of mass, a body
  /// with d < `radius` is pushed away from `centre` by `strength` * (1 - d / radius) in `mode`
  /// (default: a force over one step); nothing happens at d >= radius. A body exactly at the centre
  /// is pushed straight up.
  void add_explosion_force(float strength, vec3 centre, float radius, force_mode mode = force_mode::force);

  /// Kinematic bodies: the pose to reach at the next step (contacts see the motion as velocity).
  /// Dynamic bodies: a teleport.
  void move_position(vec3 p);
  void move_rotation(quat q);

  /// World position of the centre of mass.
  vec3 world_center_of_mass() const;
  bool is_sleeping() const;
  void wake_up();
  void sleep();

  void on_enable() override;
  void on_disable() override;

  // --- state shared with the simulation (physics layer only) ---
  vec3 pending_velocity_{}, pending_angular_velocity_{};  // used while not simulated
  vec3 pending_force_{}, pending_torque_{};               // forces accumulated for the next step
  vec3 pending_acceleration_{}, pending_angular_acceleration_{};

 private:
  friend class physics_detail::backend;
  physics_detail::body_slot* slot_ = nullptr;  // the simulation's record of this body
  /// Adds `f` in `mode` unless the body cannot take it (kinematic, or `f` not finite).
  bool apply_force(vec3 f, force_mode mode);
  /// Tells the trace of a push given at `point` (an explosion-style one with its centre, strength
  /// and radius); a steady one, the same vector in the same continuous mode at the next physics
  /// step (a vehicle's lift), is told once, when it starts.
  struct blast_push {
    vec3 centre;
    float strength, radius;
  };
  void report_push(vec3 f, force_mode mode, vec3 point, const blast_push* blast = nullptr);
  // The last continuous push the trace was told of, its mode and the physics step it came before.
  vec3 traced_push_{};
  force_mode traced_push_mode_ = force_mode::force;
  std::uint64_t traced_push_step_ = 0;
};

}  // namespace engine
