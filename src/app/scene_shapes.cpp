/*
 * Walks a world's object tree and hands what is to be drawn to a callback as simple world-space
 * shapes. for_each_shape takes one walker through the roots; visit sets the walker's current
 * object, colour and trigger flag, then a collider or renderer is reduced to a box, capsule or
 * flat polygon, and start stamps that state on it. The recursion shares this state, so it has to
 * be set before a shape is emitted.
 */
#include "app/scene_shapes.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "platform/media/renderers.h"
#include "platform/physics/character_controller.h"
#include "platform/physics/colliders.h"
#include "platform/runtime/world.h"
#include "platform/scene/game_object.h"

namespace app {

namespace {

using engine::vec3;

// A radius is one number, so uneven scaling takes the largest axis: (1, -3, 2) gives 3, the sign
// being dropped.
float max_scale(const engine::transform& t) {
  vec3 s = t.lossy_scale();
  return std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
}

struct walker {
  const std::function<void(const scene_shape&)>& draw;
  const engine::game_object* object = nullptr;
  rgb color;
  bool trigger = false;

  scene_shape start(scene_shape::kind k) const {
    scene_shape s;
    s.shape = k;
    s.color = color;
    s.trigger = trigger;
    s.object = object;
    return s;
  }

  void box(const engine::transform& t, vec3 c, vec3 size) const {
    auto s = start(scene_shape::kind::box);
    // Bits 0, 1 and 2 of i choose the side in x, y and z: corner 5 (binary 101) is +x, -y, +z.
    // scene_view picks its faces by these numbers, so the order must not change.
    for (int i = 0; i < 8; ++i)
      s.points[static_cast<std::size_t>(i)] =
          t.transform_point({c.x + size.x * ((i & 1) ? 0.5f : -0.5f), c.y + size.y * ((i & 2) ? 0.5f : -0.5f),
                             c.z + size.z * ((i & 4) ? 0.5f : -0.5f)});
    s.count = 8;
    s.centre = t.transform_point(c);
    draw(s);
  }

  /// A capsule of `radius` and total `height` along `axis` (world space), scaled by the object.
  void capsule(const engine::transform& t, vec3 c, vec3 axis, float radius, float height) const {
    auto s = start(scene_shape::kind::capsule);
    s.centre = t.transform_point(c);
    s.axis = axis;
    s.radius = radius * max_scale(t);
    // The height includes both caps: height 2 and radius 0.5 at scale 2 give radius 1 and half 2 -
    // 1 = 1. A height below the diameter, such as the 0 passed for spheres, gives half 0.
    s.half = std::max(0.0f, height * max_scale(t) / 2 - s.radius);
    draw(s);
  }

  void flat(std::initializer_list<vec3> pts) const {
    auto s = start(scene_shape::kind::flat);
    for (auto& p : pts) s.points[static_cast<std::size_t>(s.count++)] = p;
    draw(s);
  }

  void quad(const engine::transform& t, vec3 c, float sx, float sz) const {
    const float hx = sx / 2, hz = sz / 2;
    flat({t.transform_point(c + vec3{-hx, 0, -hz}), t.transform_point(c + vec3{-hx, 0, hz}),
          t.transform_point(c + vec3{hx, 0, hz}), t.transform_point(c + vec3{hx, 0, -hz})});
  }

  void collider(const engine::transform& t, engine::collider& c) const {
    switch (c.kind()) {
      case engine::collider_kind::box: {
        auto& b = static_cast<engine::box_collider&>(c);
        box(t, b.center, b.size);
        break;
      }
      case engine::collider_kind::sphere: {
        auto& s = static_cast<engine::sphere_collider&>(c);
        capsule(t, s.center, vec3::up(), s.radius, 0);
        break;
      }
      case engine::collider_kind::capsule: {
        auto& s = static_cast<engine::capsule_collider&>(c);
        vec3 ax = s.direction == 0 ? vec3::right() : s.direction == 2 ? vec3::forward() : vec3::up();
        capsule(t, s.center, t.transform_direction(ax), s.radius, s.height);
        break;
      }
      case engine::collider_kind::character: {
        auto& s = static_cast<engine::character_controller&>(c);
        capsule(t, s.center, vec3::up(), s.radius, s.height);  // a character stands upright
        break;
      }
      case engine::collider_kind::mesh: {
        auto& m = static_cast<engine::mesh_collider&>(c);
        if (m.shape == "plane") {
          quad(t, m.center, m.size.x, m.size.z);
        } else if (m.shape == "triangles") {
          const auto n = m.vertices.size();
          auto vertex = [&](int i) { return t.transform_point(m.vertices[static_cast<std::size_t>(i)]); };
          // An incomplete triangle at the end is left out: 7 indices give triangles at 0 and 3
          // only.
          for (std::size_t i = 0; i + 2 < m.indices.size(); i += 3) {
            int a = m.indices[i], b = m.indices[i + 1], d = m.indices[i + 2];
            // A negative or too large index would read outside vertices, so that triangle is
            // skipped and the rest are still drawn.
            if (std::min({a, b, d}) < 0 || static_cast<std::size_t>(std::max({a, b, d})) >= n) continue;
            flat({vertex(a), vertex(b), vertex(d)});
          }
        } else {
          box(t, m.center, m.size);
        }
        break;
      }
    }
  }

  void renderer(const engine::transform& t, const engine::mesh_renderer& r) const {
    // Sizes are before the object's scale: radius 0.5 and height 2 leave a half of 0.5. A cylinder
    // is shown as a capsule, and an unlisted shape as a unit cube.
    if (r.shape == "sphere") capsule(t, {}, vec3::up(), 0.5f, 0);
    else if (r.shape == "capsule" || r.shape == "cylinder") capsule(t, {}, t.up(), 0.5f, 2);
    else if (r.shape == "plane" || r.shape == "quad") quad(t, {}, 1, 1);
    else box(t, {}, {1, 1, 1});
  }

  void visit(const engine::game_object& o) {
    if (!o.active_in_hierarchy()) return;
    const auto& t = o.transform();
    object = &o;
    color = tag_color(o.tag());
    bool drawn = false;
    for (auto* c : o.get_components<engine::collider>()) {
      // Disabled colliders do not count as drawn, so an object with no enabled one falls back to
      // its renderers.
      if (!c->enabled()) continue;
      drawn = true;
      trigger = c->is_trigger;
      collider(t, *c);
    }
    // Clears a flag left by an earlier object's collider; the 3D view skips trigger shapes, so a
    // renderer inheriting it would vanish there.
    trigger = false;
    if (!drawn)
      for (auto* r : o.get_components<engine::mesh_renderer>()) {
        if (!r->enabled()) continue;
        // Untagged scenery shows its own colour; tagged objects their tag's.
        auto channel = [](float v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255); };
        color = o.tag() == "Untagged" ? rgb{channel(r->color.x), channel(r->color.y), channel(r->color.z)}
                                      : tag_color(o.tag());
        renderer(t, *r);
      }
    // The recursion overwrites object and color, so nothing after it may rely on them.
    for (auto* ch : o.children()) visit(*ch);
  }
};

}  // namespace

rgb tag_color(const std::string& tag) {
  // Every tag the game knows has a colour of its own, far enough from the others to tell apart.
  static const std::map<std::string, rgb, std::less<>> fixed = {
      {"Untagged", {150, 150, 150}}, {"stone", {92, 104, 124}},       {"dirt", {118, 92, 58}},
      {"Ground", {110, 140, 90}},    {"wood", {214, 150, 72}},        {"wood_door", {160, 78, 30}},
      {"wood_door_glass", {70, 200, 180}}, {"glass", {175, 228, 250}}, {"metall", {212, 212, 226}},
      {"metall_door", {64, 72, 150}}, {"lever", {245, 225, 30}},      {"petrol", {230, 35, 35}},
      {"body", {235, 90, 170}},       {"blood", {130, 0, 20}},         {"Player", {40, 110, 230}},
      {"8x8", {70, 115, 45}},         {"vehicle", {140, 230, 60}},     {"eq", {170, 90, 240}},
      {"fireball", {255, 110, 0}},    {"rycle", {70, 70, 70}},         {"targets", {0, 95, 115}},
      {"Enemy", {200, 40, 90}}};
  if (auto it = fixed.find(tag); it != fixed.end()) return it->second;
  // FNV-1a over the tag's bytes, wrapping in 32 bits, so a tag keeps its colour from run to run.
  std::uint32_t h = 2166136261u;
  for (unsigned char ch : tag) h = (h ^ ch) * 16777619u;
  float hue = static_cast<float>(h % 360), s = 0.55f, v = 0.85f;
  // HSV to RGB with only the hue varying. Hue 90 gives c 0.4675, x half of that and m 0.3825, so
  // the colour is (x + m, c + m, m), or (157, 216, 97).
  float c = v * s, x = c * (1 - std::fabs(std::fmod(hue / 60.0f, 2.0f) - 1)), m = v - c;
  float r = 0, g = 0, b = 0;
  if (hue < 60) r = c, g = x;
  else if (hue < 120) r = x, g = c;
  else if (hue < 180) g = c, b = x;
  else if (hue < 240) g = x, b = c;
  else if (hue < 300) r = x, b = c;
  else r = c, b = x;
  return {static_cast<std::uint8_t>((r + m) * 255), static_cast<std::uint8_t>((g + m) * 255), static_cast<std::uint8_t>((b + m) * 255)};
}

// The shape passed to draw is a local of the walk, so a callback must copy what it wants to keep.
void for_each_shape(const engine::world& w, const std::function<void(const scene_shape&)>& draw) {
  walker walk{draw};
  for (auto* root : w.roots()) walk.visit(*root);
}

}  // namespace app
