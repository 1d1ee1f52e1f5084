// Gathers the static walkable geometry of the scene from the physics layer's colliders.
#include <algorithm>
#include <cmath>

#include "platform/nav/nav_build.h"
#include "platform/nav/nav_mesh_agent.h"
#include "platform/physics/character_controller.h"
#include "platform/physics/colliders.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene/world_services.h"

namespace engine::nav_detail {

namespace {

/// Static: the collider belongs to no rigidbody on its object or an ancestor.
bool is_static(const collider& c) {
  return c.attached_rigidbody() == nullptr && c.object().get_component_in_parent<rigidbody>() == nullptr;
}

/// Not walkable when an enabled nav_mesh_obstacle sits on the object or an ancestor.
bool under_obstacle(const game_object& o) {
  for (const game_object* p = &o; p; p = p->parent())
    for (auto* ob : p->get_components<nav_mesh_obstacle>())
      if (ob->enabled()) return true;
  return false;
}

// Adds the triangles of a mesh collider in world space; a shape other than these three adds none.
void add_mesh(geometry& g, const mesh_collider& m, bool walk) {
  const transform& t = m.transform();
  if (m.shape == "box") {
    g.add_box(t, m.center, m.size, walk);
  } else if (m.shape == "plane") {
    // A plane ignores size.y. Its corners are ordered so that both triangles face local +y: with a
    // 2 by 2 plane, b - a = (0, 0, 2) and c - a = (2, 0, 2) have the cross product (0, 4, 0).
    // Recast takes the slope from this winding.
    vec3 h{m.size.x * 0.5f, 0, m.size.z * 0.5f};
    vec3 a = t.transform_point(m.center + vec3{-h.x, 0, -h.z});
    vec3 b = t.transform_point(m.center + vec3{-h.x, 0, h.z});
    vec3 c = t.transform_point(m.center + vec3{h.x, 0, h.z});
    vec3 d = t.transform_point(m.center + vec3{h.x, 0, -h.z});
    g.add_triangle(a, b, c, walk);
    g.add_triangle(a, c, d, walk);
  } else if (m.shape == "triangles") {
    const int nv = static_cast<int>(m.vertices.size());
    // The bound drops an incomplete last triple: seven indices give two triangles.
    for (std::size_t i = 0; i + 2 < m.indices.size(); i += 3) {
      int ia = m.indices[i], ib = m.indices[i + 1], ic = m.indices[i + 2];
      // A bad index costs only its own triangle; the rest of the mesh is still used.
      if (ia < 0 || ib < 0 || ic < 0 || ia >= nv || ib >= nv || ic >= nv) continue;
      vec3 a = t.transform_point(m.vertices[static_cast<std::size_t>(ia)]);
      vec3 b = t.transform_point(m.vertices[static_cast<std::size_t>(ib)]);
      vec3 c = t.transform_point(m.vertices[static_cast<std::size_t>(ic)]);
      // Either winding may face up: level meshes come from tools with either convention.
      if (cross(b - a, c - a).y < 0) std::swap(b, c);
      g.add_triangle(a, b, c, walk);
    }
  }
}

// Gives the local box that gather_object carves. A triangle mesh without vertices leaves both
// outputs as they were, which is zero there, so add_carve_box then rejects the size.
void local_bounds(const mesh_collider& m, vec3& center, vec3& size) {
  if (m.shape != "triangles") {
    center = m.center;
    size = m.size;
    return;
  }
  if (m.vertices.empty()) return;
  vec3 lo = m.vertices[0], hi = m.vertices[0];
  for (auto& v : m.vertices) {
    lo = {std::min(lo.x, v.x), std::min(lo.y, v.y), std::min(lo.z, v.z)};
    hi = {std::max(hi.x, v.x), std::max(hi.y, v.y), std::max(hi.z, v.z)};
  }
  center = (lo + hi) * 0.5f;
  size = hi - lo;
}

const char* collider_type_name(collider_kind k) {
  switch (k) {
    case collider_kind::box: return "box_collider";
    case collider_kind::mesh: return "mesh_collider";
    case collider_kind::sphere: return "sphere_collider";
    case collider_kind::capsule: return "capsule_collider";
    case collider_kind::character: break;
  }
  return "collider";
}

// Depth-first walk. The early return also skips the children, so an inactive or dying object
// removes its whole subtree from the mesh.
void gather_object(geometry& g, const game_object& o) {
  if (!o.active_in_hierarchy() || o.destroy_pending()) return;
  for (auto& up : o.components()) {
    component* comp = up.get();
    if (comp->destroy_pending() || !comp->enabled()) continue;
    // An obstacle carves its own box whether or not a rigidbody is present, since the static test
    // below applies to colliders only.
    if (auto* ob = dynamic_cast<nav_mesh_obstacle*>(comp)) {
      g.add_carve_box(o.transform(), ob->center, ob->size);
      continue;
    }
    auto* c = dynamic_cast<collider*>(comp);
    if (!c || c->is_trigger || c->kind() == collider_kind::character || !is_static(*c)) continue;
    const bool walk = !under_obstacle(o);
    // An offset in floats, not vertices: what lies beyond it after the switch was added by this
    // collider.
    const std::size_t first_vert = g.verts.size();
    // Local box of the shape; non-walkable shapes are also carved out, so that Recast's step
    // filter cannot make a low obstacle's top walkable.
    vec3 center{}, size{};
    switch (c->kind()) {
      case collider_kind::box: {
        auto& b = static_cast<box_collider&>(*c);
        g.add_box(o.transform(), b.center, b.size, walk);
        center = b.center;
        size = b.size;
        break;
      }
      case collider_kind::mesh: {
        auto& m = static_cast<mesh_collider&>(*c);
        add_mesh(g, m, walk);
        local_bounds(m, center, size);
        break;
      }
      case collider_kind::sphere: {
        // Round shapes block as their bounding boxes; nobody walks on them.
        auto& s = static_cast<sphere_collider&>(*c);
        // The absolute value lets a negative radius still block, as add_box refuses negative
        // sizes.
        float d = 2 * std::abs(s.radius);
        center = s.center;
        size = {d, d, d};
        g.add_box(o.transform(), center, size, false);
        break;
      }
      case collider_kind::capsule: {
        auto& s = static_cast<capsule_collider&>(*c);
        float d = 2 * std::abs(s.radius);
        // The height counts the round ends, so it is at least the diameter. Radius 0.5 with height
        // 2 gives a 1 x 2 x 1 box when upright; with height 0.4 it gives a unit cube.
        float len = std::max(std::abs(s.height), d);
        size = {d, d, d};
        if (s.direction == 0) size.x = len;
        else if (s.direction == 2) size.z = len;
        else size.y = len;
        center = s.center;
        g.add_box(o.transform(), center, size, false);
        break;
      }
      case collider_kind::character:
        continue;
    }
    // Spheres and capsules are listed separately because walk can still be true for them. The
    // minimum height matters for flat shapes: add_carve_box rejects a height of 0, so a 10 x 0 x
    // 10 plane under an obstacle is carved as a slab 0.05 high.
    if (!walk || c->kind() == collider_kind::sphere || c->kind() == collider_kind::capsule)
      g.add_carve_box(o.transform(), center, {size.x, std::max(size.y, 0.05f), size.z});
    // add_triangle may have skipped everything, and then there is no first corner to start the
    // extent from.
    if (g.verts.size() > first_vert) {
      geometry_source src{o.path() + " " + collider_type_name(c->kind()), g.verts[first_vert],
                          g.verts[first_vert], g.verts[first_vert + 2], g.verts[first_vert + 2]};
      // Steps by whole corners of x, y, z, so i is an x and i + 2 its z. The extent is in world
      // space, and grid_for uses it to name the longest part when the grid is too long.
      for (std::size_t i = first_vert; i < g.verts.size(); i += 3) {
        src.min_x = std::min(src.min_x, g.verts[i]), src.max_x = std::max(src.max_x, g.verts[i]);
        src.min_z = std::min(src.min_z, g.verts[i + 2]), src.max_z = std::max(src.max_z, g.verts[i + 2]);
      }
      g.sources.push_back(std::move(src));
    }
  }
  for (auto* ch : o.children()) gather_object(g, *ch);
}

}  // namespace

// Vertices follow the order of roots, components and children. build_mesh compares its input byte
// for byte, so the same scene visited in another order would be built anew.
geometry gather(world_services& w) {
  geometry g;
  for (auto* r : w.roots()) gather_object(g, *r);
  return g;
}

}  // namespace engine::nav_detail
