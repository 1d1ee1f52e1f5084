/*
 * Registers the nav components with their names, fields, help texts and value checks. The
 * validators only add entries to the fault list they are given, so one pass can report several bad
 * fields and nothing is corrected here. The nav service still guards its own reads of agent
 * fields, because game code can change them directly.
 */
#include <cmath>
#include <string>

#include "platform/scene/registry.h"
#include "platform/nav/nav_mesh_agent.h"

namespace engine {

namespace {
// Applies to authored values only; the service sets no such upper limit on the radius it reads.
constexpr float max_agent_radius = 1000;

void positive(field_faults& f, const char* field, float v) {
  // NaN compares false with everything, so v <= 0 alone would let it through.
  if (!std::isfinite(v) || v <= 0) f.add(field, "must be a number greater than 0, got " + std::to_string(v));
}
// Differs from positive() only in letting 0 pass.
void non_negative(field_faults& f, const char* field, float v) {
  if (!std::isfinite(v) || v < 0) f.add(field, "must be a number of at least 0, got " + std::to_string(v));
}
}  // namespace

/// Component types of the nav layer.
void register_nav_components(component_registry& reg) {
  reg.add<nav_mesh_agent>("nav_mesh_agent")
      .field("speed", &nav_mesh_agent::speed, "top speed, metres per second")
      .field("angular_speed", &nav_mesh_agent::angular_speed, "turning rate toward the motion, degrees per second")
      .field("acceleration", &nav_mesh_agent::acceleration, "metres per second squared")
      .field("stopping_distance", &nav_mesh_agent::stopping_distance, "the agent arrives once this close to its destination")
      .field("radius", &nav_mesh_agent::radius, "size for avoidance, metres")
      .field("height", &nav_mesh_agent::height, "size for avoidance, metres")
      .field("base_offset", &nav_mesh_agent::base_offset, "height of the object's origin above the mesh")
      .field("avoidance_priority", &nav_mesh_agent::avoidance_priority, "0-99, lower is more important: others give way to it")
      .field("is_stopped", &nav_mesh_agent::is_stopped, "holds the agent where it is; the destination is kept")
      .validate([](const nav_mesh_agent& a, field_faults& f) {
        // Zero is a usable value for these four: speed or acceleration 0 holds the agent,
        // angular_speed 0 keeps its heading, and stopping_distance 0 falls back to the small
        // arrival margin.
        non_negative(f, "speed", a.speed);
        non_negative(f, "angular_speed", a.angular_speed);
        non_negative(f, "acceleration", a.acceleration);
        non_negative(f, "stopping_distance", a.stopping_distance);
        // An infinite radius is reported twice, here and by the upper limit below.
        positive(f, "radius", a.radius);
        // The crowd searches a box a few radii wide, tile by tile, whenever an agent joins.
        if (a.radius > max_agent_radius)
          f.add("radius", "must be at most " + std::to_string(static_cast<int>(max_agent_radius)) + ", got " +
                              std::to_string(a.radius));
        positive(f, "height", a.height);
        // May be negative, which puts the origin below the mesh.
        if (!std::isfinite(a.base_offset)) f.add("base_offset", "must be a finite number");
        if (a.avoidance_priority < 0 || a.avoidance_priority > 99)
          f.add("avoidance_priority", "must be from 0 to 99, got " + std::to_string(a.avoidance_priority));
      });
  reg.add<nav_mesh_obstacle>("nav_mesh_obstacle")
      .field("size", &nav_mesh_obstacle::size, "box the mesh builder cuts out of the walkable area")
      .field("center", &nav_mesh_obstacle::center, "local offset of that box")
      .validate([](const nav_mesh_obstacle& o, field_faults& f) {
        // A zero edge passes, since a zero size means no carving.
        if (!o.size.is_finite() || o.size.x < 0 || o.size.y < 0 || o.size.z < 0)
          f.add("size", "every edge must be 0 or more, got " + to_string(o.size));
        if (!o.center.is_finite()) f.add("center", "must hold finite numbers");
      });
  reg.add<nav_walk_to>("nav_walk_to").field("point", &nav_walk_to::point, "where the agent on this object is sent at start").validate([](const nav_walk_to& w, field_faults& f) {
    // Only finiteness is checked; a point off the mesh is replaced by the nearest one when the
    // agent resolves it.
    if (!w.point.is_finite()) f.add("point", "must hold finite numbers");
  });
}

}  // namespace engine
