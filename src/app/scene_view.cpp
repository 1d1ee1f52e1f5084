#include "app/scene_view.h"

#include <algorithm>
#include <cmath>

#include "platform/nav/nav_mesh_agent.h"
#include "platform/runtime/world.h"
#include "platform/scene/game_object.h"

namespace app {

namespace {

using engine::quat;
using engine::vec3;

constexpr float near_z = 0.05f;
constexpr float pi = 3.14159265f;

ImU32 shade(rgb c, float light, float alpha = 1) {
  light = std::clamp(light, 0.0f, 1.0f);
  return IM_COL32(static_cast<int>(c.r * light), static_cast<int>(c.g * light), static_cast<int>(c.b * light),
                  static_cast<int>(255 * std::clamp(alpha, 0.0f, 1.0f)));
}

}  // namespace

vec3 scene_view::to_cam(vec3 p) const { return cam.rotation.inverse() * (p - cam.position); }

float scene_view::focal() const { return static_cast<float>(height) / 2 / std::tan(cam.fov_deg * pi / 360); }

ImVec2 scene_view::to_screen(vec3 p) const {
  const float f = focal();
  return ImVec2(static_cast<float>(width) / 2 + p.x / p.z * f, static_cast<float>(height) / 2 - p.y / p.z * f);
}

void scene_view::add_face(std::initializer_list<vec3> pts, rgb c, bool two_sided, const vec3* inside) {
  add_face(pts.begin(), static_cast<int>(pts.size()), c, two_sided, inside);
}

/// A flat polygon. `inside`, for a face of a closed solid, is a point inside it: the face's normal
/// is turned away from it, whatever the winding. Faces turned away from the camera are skipped
/// unless two-sided.
void scene_view::add_face(const vec3* pts, int count, rgb c, bool two_sided, const vec3* inside) {
  face f;
  f.n = 0;
  if (count > 4) return;
  for (int i = 0; i < count; ++i) {
    if (!pts[i].is_finite()) return;
    f.p[static_cast<std::size_t>(f.n++)] = pts[i];
  }
  // Newell's normal: sound for quads with a collapsed edge (at the poles of a sphere).
  vec3 normal{};
  vec3 centre{};
  for (int i = 0; i < f.n; ++i) {
    vec3 a = f.p[static_cast<std::size_t>(i)], b = f.p[static_cast<std::size_t>((i + 1) % f.n)];
    normal.x += (a.y - b.y) * (a.z + b.z);
    normal.y += (a.z - b.z) * (a.x + b.x);
    normal.z += (a.x - b.x) * (a.y + b.y);
    centre = centre + a;
  }
  centre = centre / static_cast<float>(f.n);
  float len = normal.magnitude();
  if (!(len > 1e-9f)) return;
  normal = normal / len;
  if (inside && engine::dot(normal, centre - *inside) < 0) normal = normal * -1.0f;
  float facing = engine::dot(normal, cam.position - centre);
  if (facing <= 0 && !two_sided) return;
  if (facing <= 0) normal = normal * -1.0f;
  f.color = shade(c, 0.35f + 0.65f * std::max(0.0f, engine::dot(normal, light_)));
  if (!project(f)) return;
  faces_.push_back(f);
}

/// Clips to the near plane and projects; false when nothing is in front of the camera.
bool scene_view::project(face& f) const {
  std::array<vec3, 8> in{}, out{};
  int n = f.n, m = 0;
  for (int i = 0; i < n; ++i) in[static_cast<std::size_t>(i)] = to_cam(f.p[static_cast<std::size_t>(i)]);
  for (int i = 0; i < n; ++i) {
    vec3 a = in[static_cast<std::size_t>(i)], b = in[static_cast<std::size_t>((i + 1) % n)];
    bool ain = a.z >= near_z, bin = b.z >= near_z;
    if (ain && m < 8) out[static_cast<std::size_t>(m++)] = a;
    if (ain != bin && m < 8) {
      float s = (near_z - a.z) / (b.z - a.z);
      out[static_cast<std::size_t>(m++)] = a + (b - a) * s;
    }
  }
  if (m < 3) return false;
  float depth = 0;
  for (int i = 0; i < m; ++i) {
    vec3 p = out[static_cast<std::size_t>(i)];
    f.screen[static_cast<std::size_t>(i)] = to_screen(p);
    depth = std::max(depth, p.z);
  }
  f.screen_n = m;
  f.depth = depth;
  return true;
}

/// A box from its eight corners (corner i at -/+ along x, y, z for bits 0, 1, 2).
void scene_view::box(const std::array<vec3, 8>& v, vec3 inside, rgb col) {
  static const int idx[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
  for (auto& q : idx) add_face({v[q[0]], v[q[1]], v[q[2]], v[q[3]]}, col, false, &inside);
}

/// A sphere stretched along `axis` by `half` each way (a capsule; half 0 is a sphere).
void scene_view::capsule(vec3 centre, vec3 axis, float r, float half, rgb col) {
  if (!(r > 0) || !std::isfinite(r) || !centre.is_finite() || !axis.is_finite()) return;
  axis = axis.normalized();
  vec3 side = std::fabs(axis.y) < 0.9f ? engine::cross(axis, vec3::up()).normalized() : engine::cross(axis, vec3::right()).normalized();
  vec3 other = engine::cross(side, axis);
  constexpr int stacks = 8, slices = 12;
  // Rings from the top pole to the bottom one; the equator twice, once per cap.
  std::vector<std::array<vec3, slices>> rings;
  for (int st = 0; st <= stacks; ++st) {
    float phi = pi * static_cast<float>(st) / stacks;
    auto ring_at = [&](float offset) {
      std::array<vec3, slices> ring;
      for (int sl = 0; sl < slices; ++sl) {
        float th = 2 * pi * static_cast<float>(sl) / slices;
        ring[static_cast<std::size_t>(sl)] = centre + axis * (offset + std::cos(phi) * r) +
                                             side * (std::sin(phi) * std::cos(th) * r) + other * (std::sin(phi) * std::sin(th) * r);
      }
      return ring;
    };
    if (st * 2 == stacks) {
      rings.push_back(ring_at(half));
      rings.push_back(ring_at(-half));
    } else {
      rings.push_back(ring_at(st * 2 < stacks ? half : -half));
    }
  }
  for (std::size_t i = 0; i + 1 < rings.size(); ++i) {
    if (half <= 0 && i == stacks / 2) continue;  // the two equators coincide
    for (std::size_t sl = 0; sl < slices; ++sl) {
      std::size_t nx = (sl + 1) % slices;
      add_face({rings[i][sl], rings[i + 1][sl], rings[i + 1][nx], rings[i][nx]}, col, false, &centre);
    }
  }
}

/// Solid shapes; trigger volumes are left out of the view.
void scene_view::shape(const scene_shape& s) {
  if (s.trigger) return;
  switch (s.shape) {
    case scene_shape::kind::box: box(s.points, s.centre, s.color); break;
    case scene_shape::kind::capsule: capsule(s.centre, s.axis, s.radius, s.half, s.color); break;
    case scene_shape::kind::flat: add_face(s.points.data(), s.count, s.color, true); break;
  }
}

bool scene_view::line3d(ImDrawList* dl, vec3 a, vec3 b, ImU32 col, float thickness) const {
  vec3 ca = to_cam(a), cb = to_cam(b);
  if (ca.z < near_z && cb.z < near_z) return false;
  if (ca.z < near_z) ca = ca + (cb - ca) * ((near_z - ca.z) / (cb.z - ca.z));
  if (cb.z < near_z) cb = cb + (ca - cb) * ((near_z - cb.z) / (ca.z - cb.z));
  dl->AddLine(to_screen(ca), to_screen(cb), col, thickness);
  return true;
}

void scene_view::draw_grid(ImDrawList* dl) const {
  float cx = std::round(cam.position.x), cz = std::round(cam.position.z);
  const ImU32 col = IM_COL32(70, 75, 85, 255);
  for (int i = -30; i <= 30; i += 2) {
    float fi = static_cast<float>(i);
    line3d(dl, {cx + fi, 0, cz - 30}, {cx + fi, 0, cz + 30}, col);
    line3d(dl, {cx - 30, 0, cz + fi}, {cx + 30, 0, cz + fi}, col);
  }
}

/// Every navigation agent's path ahead (rabbits heading for their targets), just above the ground.
void scene_view::draw_paths(const engine::game_object& o, ImDrawList* dl, std::vector<vec3>& ahead) const {
  if (!o.active_in_hierarchy()) return;
  if (auto* a = o.get_component<engine::nav_mesh_agent>()) {
    a->path_ahead(ahead);
    const vec3 lift{0, 0.05f, 0};
    vec3 from = o.transform().position() - vec3{0, a->base_offset, 0};
    for (auto& q : ahead) {
      if (!q.is_finite() || !from.is_finite()) break;
      line3d(dl, from + lift, q + lift, IM_COL32(255, 120, 40, 220), 2.0f);
      from = q;
    }
  }
  for (auto* c : o.children()) draw_paths(*c, dl, ahead);
}

void scene_view::draw(const engine::world& w, ImDrawList* dl) {
  faces_.clear();
  dl->AddRectFilledMultiColor(ImVec2(0, 0), ImVec2(static_cast<float>(width), static_cast<float>(height)), IM_COL32(95, 125, 165, 255),
                              IM_COL32(95, 125, 165, 255), IM_COL32(40, 44, 52, 255), IM_COL32(40, 44, 52, 255));
  draw_grid(dl);
  for_each_shape(w, [this](const scene_shape& s) { shape(s); });
  std::sort(faces_.begin(), faces_.end(), [](const face& a, const face& b) { return a.depth > b.depth; });
  for (auto& f : faces_) {
    dl->AddConvexPolyFilled(f.screen.data(), f.screen_n, f.color);
    dl->AddPolyline(f.screen.data(), f.screen_n, IM_COL32(0, 0, 0, 60), ImDrawFlags_Closed, 1.0f);
  }
  std::vector<vec3> ahead;
  for (auto* root : w.roots()) draw_paths(*root, dl, ahead);
}

void scene_view::draw_marks(const view_marks& marks, double now, ImDrawList* dl) {
  // Tracers: bright yellow, fading; a dot where they hit.
  for (const auto& s : marks.tracers()) {
    const float a = life_left(s.born, view_marks::tracer_life, now);
    line3d(dl, s.from, s.to, shade({255, 235, 90}, 1, a), 2.0f);
    if (!s.hit) continue;
    const vec3 c = to_cam(s.to);
    if (c.z >= near_z) dl->AddCircleFilled(to_screen(c), std::clamp(focal() * 0.06f / c.z, 2.0f, 10.0f), shade({255, 60, 40}, 1, a));
  }
  // Impacts: a small star of three crossing lines and a ring, in the pool's colour.
  for (const auto& m : marks.impacts()) {
    const float a = life_left(m.born, view_marks::impact_life, now);
    const float r = 0.15f + 0.2f * (1 - a);  // grows as it fades
    const ImU32 col = shade(m.color, 1, a);
    line3d(dl, m.at - vec3{r, 0, 0}, m.at + vec3{r, 0, 0}, col, 2.0f);
    line3d(dl, m.at - vec3{0, r, 0}, m.at + vec3{0, r, 0}, col, 2.0f);
    line3d(dl, m.at - vec3{0, 0, r}, m.at + vec3{0, 0, r}, col, 2.0f);
    const vec3 c = to_cam(m.at);
    if (c.z >= near_z) dl->AddCircle(to_screen(c), std::clamp(focal() * r / c.z, 3.0f, 60.0f), col, 16, 2.0f);
  }
  // Blasts: an orange ring of the prop radius on the ground round the centre, widening as it fades.
  for (const auto& b : marks.blasts()) {
    const float a = life_left(b.born, view_marks::blast_life, now);
    const float r = b.radius * (0.6f + 0.4f * (1 - a));
    constexpr int segments = 32;
    for (int i = 0; i < segments; ++i) {
      const float t0 = 2 * pi * static_cast<float>(i) / segments, t1 = 2 * pi * static_cast<float>(i + 1) / segments;
      line3d(dl, b.at + vec3{std::cos(t0) * r, 0, std::sin(t0) * r}, b.at + vec3{std::cos(t1) * r, 0, std::sin(t1) * r},
             shade({255, 140, 30}, 1, a), 3.0f);
    }
  }
}

}  // namespace app
