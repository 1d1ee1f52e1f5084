/*
 * Describes the physics components and two joint records to the component registry, binding each
 * field name to a data member and a help text. The components also get a validator, which adds
 * faults to a list under the field's name and carries on, so one pass can report several bad
 * fields. Small shared helpers do the common number and vector checks. Tests for finiteness stand
 * beside the range tests because every ordered comparison with NaN is false, so a range test alone
 * would let NaN through.
 */
#include <cmath>
#include <string>
#include <utility>

#include "platform/scene/registry.h"
#include "platform/physics/character_controller.h"
#include "platform/physics/colliders.h"
#include "platform/physics/hinge_joint.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/wheel_collider.h"

namespace engine {

namespace {
// Squaring this bound gives 1e12, far below the float limit of about 3.4e38, whereas a length of
// 1e20 would already square to infinity.
constexpr float max_controller_length = 1e6f;

bool finite(vec3 v) { return v.is_finite(); }

// Zero is refused along with negative numbers, NaN and infinity; 0.001 passes. There is no upper
// limit, so a field that needs one must test it separately.
void positive(field_faults& f, const char* field, float v) {
  if (!std::isfinite(v) || v <= 0) f.add(field, "must be a number greater than 0, got " + std::to_string(v));
}
// Differs from positive() only at zero, which passes here and so lets a field such as drag or
// friction be switched off.
void non_negative(field_faults& f, const char* field, float v) {
  if (!std::isfinite(v) || v < 0) f.add(field, "must be a number of at least 0, got " + std::to_string(v));
}
// Sign and size are left open, since offsets and velocities may well be zero or negative.
void finite_vec(field_faults& f, const char* field, vec3 v) {
  if (!finite(v)) f.add(field, "must hold finite numbers");
}
// A flat box fails too: (1, 0, 1) is refused because of y. However many edges are bad, the field
// gets one fault that shows the whole vector.
void positive_size(field_faults& f, const char* field, vec3 v) {
  if (!finite(v) || v.x <= 0 || v.y <= 0 || v.z <= 0)
    f.add(field, "every edge must be greater than 0, got " + to_string(v));
}
/// The base class's flag as a member of the derived type, which the field builder expects.
template <class T>
bool T::*trigger_flag() {
  // Writing &T::is_trigger would not be enough, because the type of that expression names the
  // class that declares the member, not T. Converting a base member pointer to a derived one is
  // well defined, so the result can be applied to any T.
  return static_cast<bool T::*>(&collider::is_trigger);
}
}  // namespace

/// Component types of the physics layer.
void register_physics_components(component_registry& reg) {
  // The two velocity fields bind to the pending members because velocity() and angular_velocity()
  // are methods, and the pending values are what the body uses while it is not simulated.
  reg.add<rigidbody>("rigidbody")
      .one_per_object()
      .field("mass", &rigidbody::mass, "kilograms; must be > 0 unless kinematic")
      .field("drag", &rigidbody::drag, "linear drag: velocity *= 1 / (1 + drag * dt) per step")
      .field("angular_drag", &rigidbody::angular_drag, "angular drag, as drag for turning")
      .field("use_gravity", &rigidbody::use_gravity, "falls under the level's gravity")
      .field("is_kinematic", &rigidbody::is_kinematic, "moved only by its transform; pushes others, is not pushed")
      .field("center_of_mass", &rigidbody::center_of_mass, "centre of mass in local coordinates")
      .field("velocity", &rigidbody::pending_velocity_, "starting velocity, metres per second")
      .field("angular_velocity", &rigidbody::pending_angular_velocity_, "starting spin, degrees per second")
      .validate([](const rigidbody& r, field_faults& f) {
        // Zero mass passes for a kinematic body only; a negative or non-finite mass is refused for
        // both kinds.
        if (!std::isfinite(r.mass) || r.mass < 0 || (r.mass == 0 && !r.is_kinematic))
          f.add("mass", "a dynamic body needs a mass greater than 0, got " + std::to_string(r.mass));
        // A drag of at least 0 keeps the factor 1 / (1 + drag * dt) from exceeding 1. With dt
        // 0.02, drag 50 halves the velocity each step, while drag -50 would divide by zero.
        non_negative(f, "drag", r.drag);
        non_negative(f, "angular_drag", r.angular_drag);
        finite_vec(f, "center_of_mass", r.center_of_mass);
        finite_vec(f, "velocity", r.pending_velocity_);
        finite_vec(f, "angular_velocity", r.pending_angular_velocity_);
      });

  reg.add<box_collider>("box_collider")
      .field("is_trigger", trigger_flag<box_collider>(), "reports overlaps (trigger enter, stay) instead of colliding")
      .field("size", &box_collider::size, "full edge lengths along the local axes")
      .field("center", &box_collider::center, "local offset")
      .validate([](const box_collider& c, field_faults& f) {
        positive_size(f, "size", c.size);
        finite_vec(f, "center", c.center);
      });
  reg.add<sphere_collider>("sphere_collider")
      .field("is_trigger", trigger_flag<sphere_collider>(), "reports overlaps (trigger enter, stay) instead of colliding")
      .field("radius", &sphere_collider::radius, "metres")
      .field("center", &sphere_collider::center, "local offset")
      .validate([](const sphere_collider& c, field_faults& f) {
        positive(f, "radius", c.radius);
        finite_vec(f, "center", c.center);
      });
  reg.add<capsule_collider>("capsule_collider")
      .field("is_trigger", trigger_flag<capsule_collider>(), "reports overlaps (trigger enter, stay) instead of colliding")
      .field("radius", &capsule_collider::radius, "metres")
      .field("height", &capsule_collider::height, "end to end, both caps included; at least 2 * radius")
      .field("direction", &capsule_collider::direction, "axis: 0 = x, 1 = y, 2 = z")
      .field("center", &capsule_collider::center, "local offset")
      .validate([](const capsule_collider& c, field_faults& f) {
        positive(f, "radius", c.radius);
        non_negative(f, "height", c.height);
        if (c.direction < 0 || c.direction > 2)
          f.add("direction", "must be 0 (x), 1 (y) or 2 (z), got " + std::to_string(c.direction));
        finite_vec(f, "center", c.center);
      });
  // The one_of list and the validator's branches name the same three shapes. A new shape has to be
  // added to both, or the validator's last branch reports it as a fault.
  reg.add<mesh_collider>("mesh_collider")
      .field("is_trigger", trigger_flag<mesh_collider>(), "reports overlaps (trigger enter, stay) instead of colliding")
      .field("shape", &mesh_collider::shape, "where the triangles come from: a box of size, a plane of size.x by size.z, or vertices and indices")
      .one_of({"box", "plane", "triangles"})
      .field("size", &mesh_collider::size, "box edge lengths, or the plane's x and z")
      .field("center", &mesh_collider::center, "local offset")
      .field("vertices", &mesh_collider::vertices, "triangle corners in local coordinates (shape triangles)")
      .field("indices", &mesh_collider::indices, "three vertex indices per triangle (shape triangles)")
      .validate([](const mesh_collider& c, field_faults& f) {
        finite_vec(f, "center", c.center);
        // Only the fields the chosen shape uses are checked from here on: a box may carry unusable
        // indices, and a triangle mesh may carry any size. The centre applies to all shapes, so it
        // is tested before the branch.
        if (c.shape == "box") {
          positive_size(f, "size", c.size);
        } else if (c.shape == "plane") {
          // The y value is no edge of a plane and may be zero or negative, but it must still be
          // finite: (10, 0, 10) passes.
          if (!finite(c.size) || c.size.x <= 0 || c.size.z <= 0)
            f.add("size", "a plane needs x and z greater than 0, got " + to_string(c.size));
        } else if (c.shape == "triangles") {
          // The empty test is needed because 0 % 3 is 0. Six indices make two triangles and pass;
          // seven are refused.
          if (c.indices.empty() || c.indices.size() % 3 != 0)
            f.add("indices", "must hold three indices per triangle, got " + std::to_string(c.indices.size()));
          // Each bad vertex gets its own fault, unlike the index loop below, which reports one.
          for (std::size_t i = 0; i < c.vertices.size(); ++i)
            if (!finite(c.vertices[i])) f.add("vertices", "vertex " + std::to_string(i) + " is not finite");
          // With 4 vertices, indices 0 to 3 pass and 4 fails. An empty vertex list is caught here
          // as well, since then the first index already names no vertex.
          for (std::size_t i = 0; i < c.indices.size(); ++i)
            if (c.indices[i] < 0 || static_cast<std::size_t>(c.indices[i]) >= c.vertices.size()) {
              f.add("indices", "index " + std::to_string(i) + " (" + std::to_string(c.indices[i]) +
                                   ") names no vertex; there are " + std::to_string(c.vertices.size()));
              // Without this stop, a missing vertex list would add one fault for every index.
              break;
            }
        } else {
          // The comparison is exact, so an empty name or "Box" with a capital ends up here.
          f.add("shape", "must be \"box\", \"plane\" or \"triangles\", got \"" + c.shape + "\"");
        }
      });

  reg.add<character_controller>("character_controller")
      .one_per_object()
      .field("radius", &character_controller::radius, "capsule radius, metres")
      .field("height", &character_controller::height, "capsule end to end; at least 2 * radius")
      .field("center", &character_controller::center, "capsule centre in local coordinates")
      .field("step_offset", &character_controller::step_offset, "highest step it climbs, metres")
      .field("slope_limit", &character_controller::slope_limit, "steepest slope it walks up, degrees")
      .field("skin_width", &character_controller::skin_width, "gap kept to other colliders, metres")
      .validate([](const character_controller& c, field_faults& f) {
        // These calls set the lower bounds and the loop below adds the upper one. An infinite
        // radius therefore gets two faults, but a NaN only the one from here, because NaN >
        // max_controller_length is false.
        positive(f, "radius", c.radius);
        non_negative(f, "height", c.height);
        non_negative(f, "step_offset", c.step_offset);
        non_negative(f, "skin_width", c.skin_width);
        // The moves sweep the capsule these lengths in single precision, whose squares overflow past
        // about 1e19 and turn the controller's position into NaN.
        for (auto [field, v] : {std::pair{"radius", c.radius}, std::pair{"height", c.height},
                                std::pair{"step_offset", c.step_offset}, std::pair{"skin_width", c.skin_width}})
          if (v > max_controller_length)
            f.add(field, "must be at most 1000000, got " + std::to_string(v));
        // Both ends of the range are allowed. The finiteness test matters for NaN, which neither
        // comparison would catch.
        if (!std::isfinite(c.slope_limit) || c.slope_limit < 0 || c.slope_limit > 180)
          f.add("slope_limit", "must be degrees in [0, 180], got " + std::to_string(c.slope_limit));
        finite_vec(f, "center", c.center);
      });

  // The records have no validator of their own; the hinge_joint validator below checks the numbers
  // of the motor and limits it holds.
  reg.add_record<joint_motor>("joint_motor")
      .field("target_velocity", &joint_motor::target_velocity, "degrees per second about the axis (right-hand rule)")
      .field("force", &joint_motor::force, "greatest torque the motor applies, newton metres")
      .field("free_spin", &joint_motor::free_spin, "the motor only speeds the hinge up, never brakes it");
  reg.add_record<joint_limits>("joint_limits").field("min", &joint_limits::min, "lowest angle, degrees from the pose the joint was made in").field("max", &joint_limits::max, "highest angle, degrees from the pose the joint was made in");
  // The motor field binds straight to motor_, so values set through the registry do not pass
  // through set_motor().
  reg.add<hinge_joint>("hinge_joint")
      .field("connected_body", &hinge_joint::connected_body, "the body it hinges to; empty: the world")
      .field("anchor", &hinge_joint::anchor, "pivot in local coordinates")
      .field("axis", &hinge_joint::axis, "hinge axis in local coordinates")
      .field("use_limits", &hinge_joint::use_limits, "keeps the angle within limits")
      .field("limits", &hinge_joint::limits, "the angle range kept while use_limits")
      .field("use_motor", &hinge_joint::use_motor, "drives the hinge with motor")
      .field("motor", &hinge_joint::motor_, "the motor's speed and torque")
      .validate([](const hinge_joint& j, field_faults& f) {
        finite_vec(f, "anchor", j.anchor);
        // The threshold applies to the squared length, so the axis must be at least about 1e-4
        // long. (0, 0.001, 0) squares to 1e-6 and passes; (0, 0.00001, 0) gives 1e-10 and fails.
        // Unit length is not required.
        if (!finite(j.axis) || j.axis.sqr_magnitude() < 1e-8f) f.add("axis", "must be a non-zero direction");
        // Equal limits pass, as the default 0 and 0 must. The range is tested even with use_limits
        // off, so a bad one is found before the limits are switched on.
        if (!std::isfinite(j.limits.min) || !std::isfinite(j.limits.max) || j.limits.min > j.limits.max)
          f.add("limits", "needs finite min <= max");
        // A negative speed is valid and turns the hinge the other way. Faults in either motor
        // number are filed under "motor", the joint's own field name.
        if (!std::isfinite(j.motor_.target_velocity)) f.add("motor", "target_velocity must be finite");
        non_negative(f, "motor", j.motor_.force);
      });

  // The torques and the steering angle are registered with field_role::state because game code
  // writes them every step; the validator does not look at them.
  reg.add<wheel_collider>("wheel_collider")
      .field("radius", &wheel_collider::radius, "metres")
      .field("suspension_distance", &wheel_collider::suspension_distance, "metres of suspension travel")
      .field("spring", &wheel_collider::spring, "suspension stiffness, newtons per metre")
      .field("damper", &wheel_collider::damper, "suspension damping, newton seconds per metre")
      .field("mass", &wheel_collider::mass, "kilograms")
      .field("friction", &wheel_collider::friction, "tyre grip (friction slip)")
      .field("center", &wheel_collider::center, "wheel centre in local coordinates")
      .field("motor_torque", &wheel_collider::motor_torque, "newton metres, positive drives forward", field_role::state)
      .field("brake_torque", &wheel_collider::brake_torque, "newton metres", field_role::state)
      .field("steer_angle", &wheel_collider::steer_angle, "degrees about the vehicle's up axis, positive turns right", field_role::state)
      .validate([](const wheel_collider& w, field_faults& f) {
        positive(f, "radius", w.radius);
        // Suspension travel must be above zero, while spring, damper and friction may each be
        // exactly 0.
        positive(f, "suspension_distance", w.suspension_distance);
        non_negative(f, "spring", w.spring);
        non_negative(f, "damper", w.damper);
        positive(f, "mass", w.mass);
        non_negative(f, "friction", w.friction);
        finite_vec(f, "center", w.center);
      });
}

}  // namespace engine
