/*
 * Tells the component registry which physics types exist, which member stands behind each field
 * name and which values are acceptable. Each component's registration chains its field bindings
 * and ends in a validator that gets a const object and a fault list. Validators do not stop at the
 * first bad field: they add entries under the field's name, mostly through the small helpers in
 * the unnamed namespace, so several faults of one component can be reported together.
 */
#include <cmath>
#include <string>
#include <utility>

#include "platform/level/registry.h"
#include "platform/physics/character_controller.h"
#include "platform/physics/colliders.h"
#include "platform/physics/hinge_joint.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/wheel_collider.h"

namespace engine {

namespace {
// Squared this is 1e12, far below the float maximum of about 3.4e38, which leaves ample room for
// sums and products of such lengths.
constexpr float max_controller_length = 1e6f;

bool finite(vec3 v) { return v.is_finite(); }

// The finiteness test is needed besides the comparison: NaN <= 0 is false, so NaN would otherwise
// pass, and so would infinity. Zero is reported.
void positive(field_faults& f, const char* field, float v) {
  if (!std::isfinite(v) || v <= 0) f.add(field, "must be a number greater than 0, got " + std::to_string(v));
}
// Like positive(), but zero passes, for quantities that may be switched off or absent.
void non_negative(field_faults& f, const char* field, float v) {
  if (!std::isfinite(v) || v < 0) f.add(field, "must be a number of at least 0, got " + std::to_string(v));
}
void finite_vec(field_faults& f, const char* field, vec3 v) {
  if (!finite(v)) f.add(field, "must hold finite numbers");
}
// Adds a single fault for the whole vector however many edges are bad; a flat box such as (1, 0,
// 1) is rejected.
void positive_size(field_faults& f, const char* field, vec3 v) {
  if (!finite(v) || v.x <= 0 || v.y <= 0 || v.z <= 0)
    f.add(field, "every edge must be greater than 0, got " + to_string(v));
}
/// The base class's flag as a member of the derived type, which the field builder expects.
template <class T>
bool T::*trigger_flag() {
  // Naming the flag through a derived class still yields a `bool collider::*`, so the cast is what
  // turns it into a pointer to member of T. T cannot be deduced and has to be given at each call.
  return static_cast<bool T::*>(&collider::is_trigger);
}
}  // namespace

/// Component types of the physics layer.
void register_physics_components(component_registry& reg) {
  // The two velocity fields are bound to the pending members, which hold the speeds while the body
  // is not simulated, because velocity() and angular_velocity() are functions and have no member
  // to bind.
  reg.add<rigidbody>("rigidbody")
      .one_per_object()
      .field("mass", &rigidbody::mass)
      .field("drag", &rigidbody::drag)
      .field("angular_drag", &rigidbody::angular_drag)
      .field("use_gravity", &rigidbody::use_gravity)
      .field("is_kinematic", &rigidbody::is_kinematic)
      .field("center_of_mass", &rigidbody::center_of_mass)
      .field("velocity", &rigidbody::pending_velocity_)
      .field("angular_velocity", &rigidbody::pending_angular_velocity_)
      .validate([](const rigidbody& r, field_faults& f) {
        // Zero mass is accepted only together with is_kinematic; a negative or non-finite mass is
        // a fault for both kinds of body.
        if (!std::isfinite(r.mass) || r.mass < 0 || (r.mass == 0 && !r.is_kinematic))
          f.add("mass", "a dynamic body needs a mass greater than 0, got " + std::to_string(r.mass));
        non_negative(f, "drag", r.drag);
        non_negative(f, "angular_drag", r.angular_drag);
        finite_vec(f, "center_of_mass", r.center_of_mass);
        finite_vec(f, "velocity", r.pending_velocity_);
        finite_vec(f, "angular_velocity", r.pending_angular_velocity_);
      });

  reg.add<box_collider>("box_collider")
      .field("is_trigger", trigger_flag<box_collider>())
      .field("size", &box_collider::size)
      .field("center", &box_collider::center)
      .validate([](const box_collider& c, field_faults& f) {
        positive_size(f, "size", c.size);
        finite_vec(f, "center", c.center);
      });
  reg.add<sphere_collider>("sphere_collider")
      .field("is_trigger", trigger_flag<sphere_collider>())
      .field("radius", &sphere_collider::radius)
      .field("center", &sphere_collider::center)
      .validate([](const sphere_collider& c, field_faults& f) {
        positive(f, "radius", c.radius);
        finite_vec(f, "center", c.center);
      });
  reg.add<capsule_collider>("capsule_collider")
      .field("is_trigger", trigger_flag<capsule_collider>())
      .field("radius", &capsule_collider::radius)
      .field("height", &capsule_collider::height)
      .field("direction", &capsule_collider::direction)
      .field("center", &capsule_collider::center)
      .validate([](const capsule_collider& c, field_faults& f) {
        positive(f, "radius", c.radius);
        // Unlike the radius, the height may be 0.
        non_negative(f, "height", c.height);
        if (c.direction < 0 || c.direction > 2)
          f.add("direction", "must be 0 (x), 1 (y) or 2 (z), got " + std::to_string(c.direction));
        finite_vec(f, "center", c.center);
      });
  reg.add<mesh_collider>("mesh_collider")
      .field("is_trigger", trigger_flag<mesh_collider>())
      .field("shape", &mesh_collider::shape)
      .field("size", &mesh_collider::size)
      .field("center", &mesh_collider::center)
      .field("vertices", &mesh_collider::vertices)
      .field("indices", &mesh_collider::indices)
      .validate([](const mesh_collider& c, field_faults& f) {
        finite_vec(f, "center", c.center);
        // The shape name decides which other fields are checked: size matters for "box" and
        // "plane", vertices and indices only for "triangles". The centre is checked for all of
        // them.
        if (c.shape == "box") {
          positive_size(f, "size", c.size);
        } else if (c.shape == "plane") {
          // The y edge of a plane only has to be finite, so (10, 0, 10) is accepted here though
          // positive_size() would refuse it.
          if (!finite(c.size) || c.size.x <= 0 || c.size.z <= 0)
            f.add("size", "a plane needs x and z greater than 0, got " + to_string(c.size));
        } else if (c.shape == "triangles") {
          // The empty test is separate because 0 % 3 is 0. Six indices make two triangles and
          // pass; seven are a fault.
          if (c.indices.empty() || c.indices.size() % 3 != 0)
            f.add("indices", "must hold three indices per triangle, got " + std::to_string(c.indices.size()));
          for (std::size_t i = 0; i < c.vertices.size(); ++i)
            if (!finite(c.vertices[i])) f.add("vertices", "vertex " + std::to_string(i) + " is not finite");
          // With 4 vertices the valid indices are 0 to 3, so a 4 or a -1 is reported with its
          // position in the list. With no vertices the first index already fails.
          for (std::size_t i = 0; i < c.indices.size(); ++i)
            if (c.indices[i] < 0 || static_cast<std::size_t>(c.indices[i]) >= c.vertices.size()) {
              f.add("indices", "index " + std::to_string(i) + " (" + std::to_string(c.indices[i]) +
                                   ") names no vertex; there are " + std::to_string(c.vertices.size()));
              // Only the first bad index is reported, whereas the vertex loop above reports each
              // non-finite vertex.
              break;
            }
        } else {
          f.add("shape", "must be \"box\", \"plane\" or \"triangles\", got \"" + c.shape + "\"");
        }
      });

  reg.add<character_controller>("character_controller")
      .one_per_object()
      .field("radius", &character_controller::radius)
      .field("height", &character_controller::height)
      .field("center", &character_controller::center)
      .field("step_offset", &character_controller::step_offset)
      .field("slope_limit", &character_controller::slope_limit)
      .field("skin_width", &character_controller::skin_width)
      .validate([](const character_controller& c, field_faults& f) {
        // These four checks catch NaN, which the upper bound further down lets through because NaN
        // compares false with everything. An infinite length fails both tests and gets two
        // entries.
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
        // Both ends are allowed: 0 and 180 pass, 180.5 does not.
        if (!std::isfinite(c.slope_limit) || c.slope_limit < 0 || c.slope_limit > 180)
          f.add("slope_limit", "must be degrees in [0, 180], got " + std::to_string(c.slope_limit));
        finite_vec(f, "center", c.center);
      });

  // The two records describe the nested values of the hinge's motor and limits fields. They carry
  // no validator of their own; hinge_joint's validator checks their contents.
  reg.add_record<joint_motor>("joint_motor")
      .field("target_velocity", &joint_motor::target_velocity)
      .field("force", &joint_motor::force)
      .field("free_spin", &joint_motor::free_spin);
  reg.add_record<joint_limits>("joint_limits").field("min", &joint_limits::min).field("max", &joint_limits::max);
  // The motor field is bound to motor_ directly, not to set_motor().
  reg.add<hinge_joint>("hinge_joint")
      .field("connected_body", &hinge_joint::connected_body)
      .field("anchor", &hinge_joint::anchor)
      .field("axis", &hinge_joint::axis)
      .field("use_limits", &hinge_joint::use_limits)
      .field("limits", &hinge_joint::limits)
      .field("use_motor", &hinge_joint::use_motor)
      .field("motor", &hinge_joint::motor_)
      .validate([](const hinge_joint& j, field_faults& f) {
        finite_vec(f, "anchor", j.anchor);
        // The bound is on the squared length, so an axis shorter than 1e-4 counts as zero: (0,
        // 0.00005, 0) is refused, while (0, 5, 0) passes since unit length is not required.
        if (!finite(j.axis) || j.axis.sqr_magnitude() < 1e-8f) f.add("axis", "must be a non-zero direction");
        // Equal limits are accepted. The check applies even when use_limits is off.
        if (!std::isfinite(j.limits.min) || !std::isfinite(j.limits.max) || j.limits.min > j.limits.max)
          f.add("limits", "needs finite min <= max");
        // A negative target velocity is valid and turns the hinge the other way; the force below
        // is a magnitude and may not be negative. Both faults are filed under "motor", the
        // registered field name.
        if (!std::isfinite(j.motor_.target_velocity)) f.add("motor", "target_velocity must be finite");
        non_negative(f, "motor", j.motor_.force);
      });

  // The torques and the steering angle, which game code writes every step, are registered with
  // field_role::state, unlike the wheel's fixed properties.
  reg.add<wheel_collider>("wheel_collider")
      .field("radius", &wheel_collider::radius)
      .field("suspension_distance", &wheel_collider::suspension_distance)
      .field("spring", &wheel_collider::spring)
      .field("damper", &wheel_collider::damper)
      .field("mass", &wheel_collider::mass)
      .field("friction", &wheel_collider::friction)
      .field("center", &wheel_collider::center)
      .field("motor_torque", &wheel_collider::motor_torque, field_role::state)
      .field("brake_torque", &wheel_collider::brake_torque, field_role::state)
      .field("steer_angle", &wheel_collider::steer_angle, field_role::state)
      .validate([](const wheel_collider& w, field_faults& f) {
        positive(f, "radius", w.radius);
        // Travel must be greater than 0, while spring, damper and friction may be 0.
        positive(f, "suspension_distance", w.suspension_distance);
        non_negative(f, "spring", w.spring);
        non_negative(f, "damper", w.damper);
        positive(f, "mass", w.mass);
        non_negative(f, "friction", w.friction);
        finite_vec(f, "center", w.center);
      });
}

}  // namespace engine
