// Component side of the physics layer: registration with the backend and the calls game code makes.
#include <cmath>

#include "platform/physics/backend.h"

namespace engine {

using physics_detail::bt;
using physics_detail::from_bt;

namespace {
// Takes the physics_world service from the component's services and dereferences it directly, so
// that service has to be registered before a component here is enabled, disabled or moved.
physics_detail::backend& backend_of(const component& c) { return physics_detail::backend_of(*c.services().service<physics_world>()); }
}  // namespace

// ---- rigidbody -------------------------------------------------------------------------------------

void rigidbody::on_enable() { backend_of(*this).add_body(*this); }
void rigidbody::on_disable() { backend_of(*this).remove_body(*this); }

// Reads Bullet's live value once a body exists. Until then it returns the pending value, so a
// velocity set early reads back as it was given.
vec3 rigidbody::velocity() const {
  if (slot_ && slot_->body) return from_bt(slot_->body->getLinearVelocity());
  return pending_velocity_;
}

void rigidbody::set_velocity(vec3 v) {
  if (!v.is_finite()) return;
  if (slot_ && slot_->body) {
    // With a body present, a kinematic one drops the new velocity. Without a body the value is
    // stored whatever the flag says.
    if (is_kinematic) return;
    slot_->body->setLinearVelocity(bt(v));
    // Setting a velocity does not wake a sleeping Bullet body, so without this call it would stay
    // where it is.
    slot_->body->activate(true);
  } else {
    pending_velocity_ = v;
  }
}

vec3 rigidbody::angular_velocity() const {
  if (slot_ && slot_->body) return from_bt(slot_->body->getAngularVelocity());
  return pending_angular_velocity_;
}

void rigidbody::set_angular_velocity(vec3 w) {
  if (!w.is_finite()) return;
  if (slot_ && slot_->body) {
    if (is_kinematic) return;
    slot_->body->setAngularVelocity(bt(w));
    slot_->body->activate(true);
  } else {
    pending_angular_velocity_ = w;
  }
}

namespace {
const char* mode_name(force_mode m) {
  switch (m) {
    case force_mode::force: return "force";
    case force_mode::impulse: return "impulse";
    case force_mode::velocity_change: return "velocity_change";
    case force_mode::acceleration: return "acceleration";
  }
  return "force";
}

}  // namespace

// Traces a push that was already accepted. A continuous push is emitted when it starts or changes,
// not on each step it is held: the same force on steps 10, 11 and 12 gives one event at 10, and
// after a gap at 13 it is emitted again at 14. Impulses and velocity changes bypass this filter.
void rigidbody::report_push(vec3 f, force_mode mode, vec3 point, const blast_push* blast) {
  auto& tr = services().trace();
  if (!tr.enabled() || f.sqr_magnitude() == 0) return;
  if (mode == force_mode::force || mode == force_mode::acceleration) {
    const std::uint64_t step = services().service<physics_world>()->step_count();
    const bool steady = mode == traced_push_mode_ && f == traced_push_ && traced_push_step_ + 1 == step;
    // Stored even when the push is steady, because the next step compares against the step just
    // before it; otherwise a held force would be emitted again every other step.
    traced_push_ = f;
    traced_push_mode_ = mode;
    traced_push_step_ = step;
    if (steady) return;
  }
  if (blast)
    tr.emit("push", &object(), {{"mode", mode_name(mode)}, {"force", f}, {"point", point}, {"centre", blast->centre},
                                {"strength", blast->strength}, {"radius", blast->radius}});
  else
    tr.emit("push", &object(), {{"mode", mode_name(mode)}, {"force", f}, {"point", point}});
}

// Continuous modes add to pending sums and raise forces_pending_, while impulse and
// velocity_change alter the velocity at once. The result tells callers whether the push was
// accepted, so that refused ones are not traced.
bool rigidbody::apply_force(vec3 f, force_mode mode) {
  if (!f.is_finite() || is_kinematic) return false;
  switch (mode) {
    case force_mode::force: pending_force_ += f, forces_pending_ = true; break;
    case force_mode::acceleration: pending_acceleration_ += f, forces_pending_ = true; break;
    case force_mode::impulse:
      // An impulse of 10 on a mass of 2 adds 5 units per second; the test keeps a zero mass out of
      // the division.
      if (mass > 0) set_velocity(velocity() + f / mass);
      break;
    case force_mode::velocity_change: set_velocity(velocity() + f); break;
  }
  wake_up();
  return true;
}

void rigidbody::add_force(vec3 f, force_mode mode) {
  if (apply_force(f, mode)) report_push(f, mode, world_center_of_mass());
}

void rigidbody::add_torque(vec3 t, force_mode mode) {
  if (!t.is_finite() || is_kinematic) return;
  switch (mode) {
    case force_mode::force: pending_torque_ += t, forces_pending_ = true; break;
    case force_mode::acceleration: pending_angular_acceleration_ += t, forces_pending_ = true; break;
    case force_mode::impulse:
      if (slot_ && slot_->body) {
        slot_->body->applyTorqueImpulse(bt(t));
      } else if (mass > 0) {
        pending_angular_velocity_ += t / mass;
      }
      break;
    case force_mode::velocity_change: set_angular_velocity(angular_velocity() + t); break;
  }
  wake_up();
}

// Splits an off-centre push into the same force at the centre of mass plus the torque of its lever
// arm: 10 units acting at right angles 2 units away give a torque of 20. It calls apply_force
// rather than add_force so that one push is traced once, with its real point.
void rigidbody::add_force_at_position(vec3 f, vec3 p, force_mode mode) {
  if (!f.is_finite() || !p.is_finite() || !apply_force(f, mode)) return;
  add_torque(cross(p - world_center_of_mass(), f), mode);
  report_push(f, mode, p);
}

void rigidbody::add_explosion_force(float strength, vec3 centre, float radius, force_mode mode) {
  if (!std::isfinite(strength) || !centre.is_finite() || !std::isfinite(radius) || radius <= 0) return;
  const vec3 at = world_center_of_mass();
  vec3 away = at - centre;
  float d = away.magnitude();
  if (d >= radius) return;
  // At the very centre there is no direction to normalize, so the body is thrown upwards.
  vec3 dir = d > 1e-6f ? away / d : vec3::up();
  // The push fades linearly to nothing at the radius, measured to the centre of mass: strength 100
  // and radius 5 at distance 2 give 100 * (1 - 0.4) = 60. A negative strength pulls inwards.
  const vec3 f = dir * (strength * (1 - d / radius));
  const blast_push blast{centre, strength, radius};
  if (apply_force(f, mode)) report_push(f, mode, at, &blast);
}

void rigidbody::move_position(vec3 p) {
  if (!p.is_finite()) return;
  transform().set_position(p);
  wake_up();
}

void rigidbody::move_rotation(quat q) {
  if (!q.is_finite()) return;
  transform().set_rotation(q.normalized());
  wake_up();
}

vec3 rigidbody::world_center_of_mass() const {
  const engine::transform& t = transform();
  // The local offset is scaled first, then rotated, then moved to the world position, so it needs
  // no Bullet body and also works before registration.
  return t.position() + t.rotation() * scale(center_of_mass, t.lossy_scale());
}

bool rigidbody::is_sleeping() const {
  return slot_ && slot_->body && !is_kinematic && slot_->body->getActivationState() == ISLAND_SLEEPING;
}

void rigidbody::wake_up() {
  if (slot_ && slot_->body && !is_kinematic) slot_->body->activate(true);
}

void rigidbody::sleep() {
  if (slot_ && slot_->body && !is_kinematic) {
    // Velocities are cleared before the state changes so that a later wake-up does not resume the
    // old motion.
    slot_->body->setLinearVelocity(btVector3(0, 0, 0));
    slot_->body->setAngularVelocity(btVector3(0, 0, 0));
    slot_->body->setActivationState(ISLAND_SLEEPING);
  }
}

// ---- colliders -------------------------------------------------------------------------------------

rigidbody* collider::attached_rigidbody() const {
  if (kind() == collider_kind::character) return nullptr;
  // A registered collider answers with the body it was registered to; the walk up the hierarchy
  // serves colliders that have none, and passes over disabled rigidbodies to look further up.
  if (slot_ && slot_->body) return slot_->body->rb;
  for (const game_object* o = &object(); o; o = o->parent())
    if (auto* rb = o->get_component<rigidbody>(); rb && rb->is_active_and_enabled()) return rb;
  return nullptr;
}

void collider::on_enable() { backend_of(*this).add_collider(*this); }
void collider::on_disable() { backend_of(*this).remove_collider(*this); }

// ---- hinge joint -----------------------------------------------------------------------------------

void hinge_joint::set_motor(joint_motor m) { motor_ = m; }

float hinge_joint::angle() const {
  if (!slot_ || !slot_->c) return 0;
  // Measured from the stored angle0 and wrapped to the short way round: 3 rad against an angle0 of
  // -3 rad differs by about 343.8 degrees and reads as -16.2.
  return mathf::delta_angle(0, (static_cast<float>(slot_->c->getHingeAngle()) - slot_->angle0) * rad2deg);
}

float hinge_joint::velocity() const {
  if (!slot_ || !slot_->c || !slot_->a || !slot_->a->body) return 0;
  const btHingeConstraint& c = *slot_->c;
  // Bullet hinges turn about the z axis of their frame, which is column 2, here carried into world
  // space by the first body's rotation. The relative spin is then projected onto it, and a missing
  // second body counts as still.
  btVector3 axis = slot_->a->body->getWorldTransform().getBasis() * c.getAFrame().getBasis().getColumn(2);
  btVector3 wa = slot_->a->body->getAngularVelocity();
  btVector3 wb = slot_->b && slot_->b->body ? slot_->b->body->getAngularVelocity() : btVector3(0, 0, 0);
  return static_cast<float>((wa - wb).dot(axis)) * rad2deg;
}

void hinge_joint::on_enable() { backend_of(*this).add_joint(*this); }
void hinge_joint::on_disable() { backend_of(*this).remove_joint(*this); }

// ---- wheels ----------------------------------------------------------------------------------------

float wheel_collider::rpm() const { return rpm_; }
bool wheel_collider::is_grounded() const { return grounded_; }

void wheel_collider::configure_vehicle_substeps(float speed_threshold, int steps_below, int steps_above) {
  if (!std::isfinite(speed_threshold)) return;
  // Both counts are held to 1 through 100, so 0 becomes 1 and 500 becomes 100.
  steps_below = std::max(1, std::min(steps_below, 100));
  steps_above = std::max(1, std::min(steps_above, 100));
  rigidbody* rb = attached_rigidbody();
  auto apply = [&](wheel_collider& w) {
    w.substep_threshold_ = speed_threshold;
    w.substeps_below_ = steps_below;
    w.substeps_above_ = steps_above;
  };
  // This wheel is set first because without a rigidbody it is the only one changed. Otherwise the
  // wheels sharing its body get the same values, and the check in the loop leaves out those
  // belonging to a nested rigidbody.
  apply(*this);
  if (!rb) return;
  for (auto* w : rb->object().get_components_in_children<wheel_collider>(true))
    if (w->attached_rigidbody() == rb) apply(*w);
}

rigidbody* wheel_collider::attached_rigidbody() const {
  for (const game_object* o = &object(); o; o = o->parent())
    if (auto* rb = o->get_component<rigidbody>(); rb && rb->is_active_and_enabled()) return rb;
  return nullptr;
}

void wheel_collider::on_enable() { backend_of(*this).add_wheel(*this); }
void wheel_collider::on_disable() {
  backend_of(*this).remove_wheel(*this);
  // Cleared so that a disabled wheel does not keep reporting its last spin and contact.
  rpm_ = 0;
  grounded_ = false;
}

// ---- character controller --------------------------------------------------------------------------

bool character_controller::simple_move(vec3 v) {
  if (!is_active_and_enabled() || !v.is_finite()) return grounded_;
  float dt = services().time().delta_time();
  float g = -services().settings().gravity.y;
  if (!std::isfinite(g)) g = 9.81f;
  if (grounded_) fall_speed_ = 0;
  // Gravity is added even when grounded, so each step still presses down slightly and the downward
  // sweep can find the floor again. With gravity 9.81 and a step of 0.02 the speed becomes 0.1962
  // and the drop 0.003924.
  fall_speed_ += g * dt;
  move(vec3(v.x * dt, -fall_speed_ * dt, v.z * dt));
  // move has just refreshed grounded_. Clearing the speed on landing keeps it from returning if a
  // direct move call lifts the character before the next simple_move.
  if (grounded_) fall_speed_ = 0;
  return grounded_;
}

void character_controller::move(vec3 delta) {
  // A refused move leaves the grounded flag and last velocity from the previous one in place.
  if (!is_active_and_enabled() || !delta.is_finite()) return;
  backend_of(*this).move_character(*this, delta);
}

}  // namespace engine
