/*
 * Draws a world from above as a PNG. gather_picture reduces it to flat footprints, markers, names,
 * nav edges and UI items in a picture_scene; render_picture fits that scene to an image and paints
 * it layer by layer, so later layers cover earlier ones; write_png encodes the pixels and saves
 * them. World x runs right and z runs up, while height only decides which footprint is painted
 * over which. Drawing goes through canvas, whose blend drops pixels outside the image, so callers
 * may pass coordinates that run off it. A scene without shapes and markers is drawn as a UI screen
 * instead.
 */
#include "app/picture.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <string>

#include <zlib.h>

#include "platform/nav/nav_mesh_agent.h"
#include "platform/nav/nav_world.h"
#include "platform/runtime/world.h"
#include "platform/scene/game_object.h"

#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wall"
#pragma GCC diagnostic ignored "-Wextra"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#endif
#include <stb/stb_easy_font.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace app {

namespace {

/// The text as the picture font takes it, NUL-terminated: it draws printable ASCII only, and a
/// byte outside it (a degree sign's UTF-8, say) indexes past its glyph table.
std::vector<char> easy_font_text(const std::string& s) {
  std::vector<char> buf;
  buf.reserve(s.size() + 1);
  for (char ch : s) {
    const auto u = static_cast<unsigned char>(ch);
    buf.push_back(u >= 32 && u < 127 ? ch : '?');
  }
  buf.push_back('\0');
  return buf;
}

using engine::vec3;
using pt = std::pair<float, float>;

constexpr float pi = 3.14159265358979f;

// Twice the signed area of the triangle o, a, b: positive when the path turns left at a, negative
// when it turns right, zero when the three points are in line.
float cross(pt o, pt a, pt b) { return (a.first - o.first) * (b.second - o.second) - (a.second - o.second) * (b.first - o.first); }

// Convex hull by the monotone chain method: sort by x, then build the lower chain from left to
// right and the upper chain from right to left. Points in line are popped as well, so (0,0),
// (1,0), (2,0) comes back as just its two ends. Fewer than three distinct points are returned as
// they are; the caller has to cope with fewer than three corners.
std::vector<pt> hull(std::vector<pt> p) {
  std::sort(p.begin(), p.end());
  p.erase(std::unique(p.begin(), p.end()), p.end());
  if (p.size() < 3) return p;
  std::vector<pt> h(2 * p.size());
  std::size_t k = 0;
  for (std::size_t i = 0; i < p.size(); ++i) {
    while (k >= 2 && cross(h[k - 2], h[k - 1], p[i]) <= 0) --k;
    h[k++] = p[i];
  }
  // `t` marks the end of the lower chain, so the upper pass cannot pop points that belong to it.
  for (std::size_t i = p.size() - 1, t = k + 1; i > 0; --i) {
    while (k >= t && cross(h[k - 2], h[k - 1], p[i - 1]) <= 0) --k;
    h[k++] = p[i - 1];
  }
  // The upper chain ends on the point the lower one began with; the repeat is cut off.
  h.resize(k - 1);
  return h;
}

bool finite(pt p) { return std::isfinite(p.first) && std::isfinite(p.second); }

/// Tags of the ground and the walls: their objects are not named in the picture.
bool scenery_tag(const std::string& tag) { return tag == "Untagged" || tag == "stone" || tag == "dirt" || tag == "Ground"; }

// Fills a picture_scene while the world is walked. Names are held back in `names` because an
// object may have several shapes and its label belongs in the middle of them all.
struct builder {
  picture_scene& scene;
  struct named {
    const engine::game_object* owner;
    // The bounds start inside out, so the first point sets all four; x0 <= x1 later tells that a
    // point was seen.
    float x0 = 1e30f, x1 = -1e30f, z0 = 1e30f, z1 = -1e30f;
  };
  std::vector<named> names;

  /// The object a shape's name goes to: tagged things and moving bodies are named once, by their
  /// outermost ancestor of the same tag (a door, not its hinge leaf and frame).
  static const engine::game_object* label_owner(const engine::game_object& o) {
    // A body that moves is named even when its tag is a scenery tag, so an untagged crate with a
    // rigidbody still gets a label.
    const bool body = o.get_component("rigidbody") != nullptr || o.get_component("nav_mesh_agent") != nullptr;
    if (scenery_tag(o.tag()) && !body) return nullptr;
    if (o.tag() == "Player") return nullptr;  // the player has its own marker
    const engine::game_object* owner = &o;
    // An object with a scenery tag stays its own owner. Climbing by tag there would give an
    // untagged crate the name of the untagged group that holds it.
    if (!scenery_tag(o.tag()))
      while (owner->parent() && owner->parent()->tag() == o.tag()) owner = owner->parent();
    return owner;
  }

  void name_shape(const engine::game_object& o, const std::vector<pt>& points) {
    const auto* owner = label_owner(o);
    if (!owner) return;
    // One entry per owner: further shapes widen the bounds of the entry already there instead of
    // adding a second label.
    auto it = std::find_if(names.begin(), names.end(), [&](const named& n) { return n.owner == owner; });
    if (it == names.end()) it = names.insert(names.end(), named{owner});
    for (auto& p : points) {
      it->x0 = std::min(it->x0, p.first), it->x1 = std::max(it->x1, p.first);
      it->z0 = std::min(it->z0, p.second), it->z1 = std::max(it->z1, p.second);
    }
  }

  void finish_names() {
    for (auto& n : names)
      if (n.x0 <= n.x1) scene.labels.push_back({(n.x0 + n.x1) / 2, (n.z0 + n.z1) / 2, n.owner->name()});
  }

  // Adds one shape as the convex outline of its corners seen from above. A single corner that is
  // not finite drops the whole shape, so neither the hull nor the fit meets such values. `top`,
  // the highest corner, later sets the painting order.
  void add(std::vector<vec3> corners, const engine::game_object& o, bool outline, rgb color) {
    if (corners.empty()) return;
    footprint f;
    float top = -1e30f;
    std::vector<pt> flat;
    for (auto& c : corners) {
      if (!c.is_finite()) return;
      flat.emplace_back(c.x, c.z);
      top = std::max(top, c.y);
    }
    f.points = hull(std::move(flat));
    if (f.points.size() < 3) {
      // A flat sliver seen edge on: widen it a little so it still shows.
      if (f.points.empty()) return;
      pt a = f.points.front(), b = f.points.back();
      // The two ends are pushed 0.05 to either side along the normal. From (0,0) to (2,0) the
      // normal offset is (0, 0.05), which gives a strip 2 long and 0.1 wide. A single point has no
      // direction and becomes a segment 0.1 long along x, which only the outline shows.
      float dx = b.first - a.first, dz = b.second - a.second, len = std::sqrt(dx * dx + dz * dz);
      float nx = len > 0 ? -dz / len * 0.05f : 0.05f, nz = len > 0 ? dx / len * 0.05f : 0;
      f.points = {{a.first + nx, a.second + nz}, {b.first + nx, b.second + nz}, {b.first - nx, b.second - nz}, {a.first - nx, a.second - nz}};
    }
    f.top = top;
    f.outline_only = outline;
    f.color = color;
    f.tag = o.tag();
    name_shape(o, f.points);
    scene.shapes.push_back(std::move(f));
  }

  /// A sphere as a ring of points around its centre, plus its top.
  static void ring(std::vector<vec3>& out, vec3 c, float r) {
    for (int i = 0; i < 20; ++i) {
      float a = 2 * pi * static_cast<float>(i) / 20;
      out.push_back({c.x + r * std::cos(a), c.y, c.z + r * std::sin(a)});
    }
    // Seen from above this point falls on the centre, inside the ring, so the hull discards it; it
    // is here to raise the shape's top by the radius.
    out.push_back({c.x, c.y + r, c.z});
  }

  void shape(const scene_shape& s) {
    std::vector<vec3> pts;
    switch (s.shape) {
      case scene_shape::kind::box:
      case scene_shape::kind::flat:
        // Only the first `count` entries of the point array belong to the shape.
        pts.assign(s.points.begin(), s.points.begin() + s.count);
        break;
      case scene_shape::kind::capsule:
        // A ring at each end of the axis is enough: the hull joins them into a rounded bar when
        // the capsule lies down, and into a plain circle when it stands and the rings coincide.
        ring(pts, s.centre + s.axis * s.half, s.radius);
        ring(pts, s.centre - s.axis * s.half, s.radius);
        break;
    }
    add(std::move(pts), *s.object, s.trigger, s.color);
  }

  /// The player (the outermost "Player" object) and navigation agents, with their facing.
  void markers(const engine::game_object& o) {
    // Returning here also skips the children, so nothing below an inactive object gets a marker.
    if (!o.active_in_hierarchy()) return;
    const bool player = o.tag() == "Player" && !(o.parent() && o.parent()->tag() == "Player");
    const bool agent = o.get_component("nav_mesh_agent") != nullptr;
    if (player || agent) {
      const auto& t = o.transform();
      vec3 p = t.position(), f = t.forward();
      // Facing is the forward vector flattened to the ground and scaled to length 1. Something
      // looking straight up or down has almost no ground part, and dividing by that would give
      // noise, so it is shown facing +z.
      float len = std::sqrt(f.x * f.x + f.z * f.z);
      if (p.is_finite() && std::isfinite(len)) {
        scene.markers.push_back({p.x, p.z, len > 1e-4f ? f.x / len : 0, len > 1e-4f ? f.z / len : 1, player, {}});
        // The path goes into the marker just pushed, hence back(). A player that is also an agent
        // gets no path.
        if (agent && !player)
          if (auto* a = o.get_component<engine::nav_mesh_agent>()) {
            std::vector<vec3> ahead;
            a->path_ahead(ahead);
            for (auto& q : ahead)
              if (q.is_finite()) scene.markers.back().path.emplace_back(q.x, q.z);
          }
      }
    }
    for (auto* ch : o.children()) markers(*ch);
  }
};

// Drawing on an image in pixel coordinates, with y growing downwards. Colours are mixed into what
// is already there, so the order of calls matters.
struct canvas {
  image& img;
  // Moves the pixel towards `c` by the share `a`: 28 blended with 230 at 0.85 gives 28 + 202 *
  // 0.85 = 199.7, stored as 199. With `a` = 1 the colour is replaced. Pixels outside the image are
  // ignored, and the other drawing methods rely on that.
  void blend(int x, int y, rgb c, float a) {
    if (x < 0 || y < 0 || x >= img.width || y >= img.height) return;
    auto* p = &img.pixels[(static_cast<std::size_t>(y) * static_cast<std::size_t>(img.width) + static_cast<std::size_t>(x)) * 3];
    p[0] = static_cast<std::uint8_t>(p[0] + (c.r - p[0]) * a);
    p[1] = static_cast<std::uint8_t>(p[1] + (c.g - p[1]) * a);
    p[2] = static_cast<std::uint8_t>(p[2] + (c.b - p[2]) * a);
  }
  /// Fills a polygon given in pixel coordinates (even-odd rule, sampled at pixel centres).
  void fill(const std::vector<pt>& poly, rgb c, float a) {
    if (poly.size() < 3) return;
    float ymin = 1e30f, ymax = -1e30f;
    for (auto& p : poly) {
      ymin = std::min(ymin, p.second);
      ymax = std::max(ymax, p.second);
    }
    if (!(ymin <= ymax)) return;
    // Clamped in floating point before the conversion: a huge shape's corners lie far off the canvas.
    int y0 = static_cast<int>(std::clamp(std::floor(ymin), 0.0f, static_cast<float>(img.height)));
    // The limits let the loop come out empty: a polygon wholly above the canvas gives y1 = -1, and
    // one wholly below gives y0 = height.
    int y1 = static_cast<int>(std::clamp(std::ceil(ymax), -1.0f, static_cast<float>(img.height - 1)));
    std::vector<float> xs;
    for (int y = y0; y <= y1; ++y) {
      float sy = static_cast<float>(y) + 0.5f;
      xs.clear();
      for (std::size_t i = 0; i < poly.size(); ++i) {
        pt a0 = poly[i], b0 = poly[(i + 1) % poly.size()];
        // An edge counts when exactly one of its ends is at or above the sample row. A corner
        // lying on the row is therefore not counted twice where an edge passes through it, the
        // crossings of a closed polygon stay even in number, and horizontal edges, which would
        // divide by zero below, are skipped.
        if ((a0.second <= sy) == (b0.second <= sy)) continue;
        xs.push_back(a0.first + (sy - a0.second) / (b0.second - a0.second) * (b0.first - a0.first));
      }
      std::sort(xs.begin(), xs.end());
      // Sorted crossings are taken in pairs, entering and leaving, which is what leaves holes
      // unfilled under the even-odd rule.
      for (std::size_t i = 0; i + 1 < xs.size(); i += 2) {
        if (!(xs[i] <= xs[i + 1])) continue;
        // A pixel is covered when its centre lies between the crossings. For 2.3 and 5.6 this
        // gives ceil(1.8) = 2 to floor(5.1) = 5, whose centres run from 2.5 to 5.5.
        int xa = static_cast<int>(std::clamp(std::ceil(xs[i] - 0.5f), 0.0f, static_cast<float>(img.width)));
        int xb = static_cast<int>(std::clamp(std::floor(xs[i + 1] - 0.5f), -1.0f, static_cast<float>(img.width - 1)));
        for (int x = xa; x <= xb; ++x) blend(x, y, c, a);
      }
    }
  }
  void line(pt a, pt b, rgb c, float alpha = 1) {
    // Clipping comes first so that the number of samples depends on the canvas and not on the
    // segment, whose ends may be millions of pixels away.
    if (!clip(a, b)) return;
    float dx = b.first - a.first, dy = b.second - a.second;
    // About one sample per pixel along the longer direction. The minimum of 1 avoids dividing by
    // zero and still draws a segment of no length as a dot.
    int n = static_cast<int>(std::clamp(std::ceil(std::max(std::fabs(dx), std::fabs(dy))), 1.0f, 8192.0f));
    for (int i = 0; i <= n; ++i) {
      float s = static_cast<float>(i) / static_cast<float>(n);
      blend(static_cast<int>(std::floor(a.first + dx * s)), static_cast<int>(std::floor(a.second + dy * s)), c, alpha);
    }
  }
  /// Cuts the segment to the canvas and a pixel around it (Liang-Barsky); false when none of it is on.
  bool clip(pt& a, pt& b) const {
    if (!finite(a) || !finite(b)) return false;
    const double lo_x = -1, hi_x = img.width + 1, lo_y = -1, hi_y = img.height + 1;
    const double ax = a.first, ay = a.second, dx = double(b.first) - ax, dy = double(b.second) - ay;
    double t0 = 0, t1 = 1;
    // Handles one border. `p` is how fast the segment moves towards it and `q` how far inside the
    // start is. A negative `p` means entering, which raises t0; a positive one means leaving,
    // which lowers t1; zero means parallel, on the canvas only if already inside. With the left
    // limit -1, a segment from x = -11 to 9 gives r = -10 / -20 = 0.5 and so starts at x = -1.
    auto edge = [&](double p, double q) {
      if (p == 0) return q >= 0;
      double r = q / p;
      if (p < 0) {
        if (r > t1) return false;
        t0 = std::max(t0, r);
      } else {
        if (r < t0) return false;
        t1 = std::min(t1, r);
      }
      return true;
    };
    if (!edge(-dx, ax - lo_x) || !edge(dx, hi_x - ax) || !edge(-dy, ay - lo_y) || !edge(dy, hi_y - ay)) return false;
    // Both ends are computed from the saved start and direction, so moving `a` does not disturb
    // `b`.
    a = {static_cast<float>(ax + t0 * dx), static_cast<float>(ay + t0 * dy)};
    b = {static_cast<float>(ax + t1 * dx), static_cast<float>(ay + t1 * dy)};
    return true;
  }
  void disc(pt c, float r, rgb color) {
    // The radius limit bounds the loops below, which visit the whole square around the disc, on
    // the canvas or not. Written this way, the test rejects a NaN radius too.
    if (!finite(c) || !(r >= 0 && r < 1e4f)) return;
    for (int y = static_cast<int>(std::floor(c.second - r)); y <= static_cast<int>(std::ceil(c.second + r)); ++y)
      for (int x = static_cast<int>(std::floor(c.first - r)); x <= static_cast<int>(std::ceil(c.first + r)); ++x) {
        float dx = static_cast<float>(x) + 0.5f - c.first, dy = static_cast<float>(y) + 0.5f - c.second;
        if (dx * dx + dy * dy <= r * r) blend(x, y, color, 1);
      }
  }
  void outline(const std::vector<pt>& poly, rgb c) {
    for (std::size_t i = 0; i < poly.size(); ++i) line(poly[i], poly[(i + 1) % poly.size()], c);
  }
  void text(int x, int y, const std::string& s, rgb c, int scale) {
    auto buf = easy_font_text(s);
    // A quad takes 16 floats, so this leaves room for 16 quads per character and a few to spare.
    // The font is told the size in bytes, not in floats.
    std::vector<float> quads(static_cast<std::size_t>(s.size()) * 4 * 16 * 4 + 64);
    int n = stb_easy_font_print(0, 0, buf.data(), nullptr, quads.data(), static_cast<int>(quads.size() * sizeof(float)));
    for (int q = 0; q < n; ++q) {
      const float* v = &quads[static_cast<std::size_t>(q) * 16];  // 4 vertices of x, y, z, colour
      // Floats 0 and 1 are the quad's first corner, 8 and 9 its third, the opposite one. The two
      // span the rectangle, which is then enlarged by whole pixels.
      int qx0 = static_cast<int>(v[0]), qy0 = static_cast<int>(v[1]), qx1 = static_cast<int>(v[8]), qy1 = static_cast<int>(v[9]);
      for (int yy = qy0 * scale; yy < qy1 * scale; ++yy)
        for (int xx = qx0 * scale; xx < qx1 * scale; ++xx) blend(x + xx, y + yy, c, 1);
    }
  }
};

rgb darker(rgb c) { return {static_cast<std::uint8_t>(c.r * 0.55f), static_cast<std::uint8_t>(c.g * 0.55f), static_cast<std::uint8_t>(c.b * 0.55f)}; }

}  // namespace

// Shapes must be visited before finish_names, since each of them may still widen a label's bounds.
// The scene copies names and positions out of the world, so rendering needs only the scene.
picture_scene gather_picture(const engine::world& w) {
  picture_scene scene;
  builder b{scene};
  for_each_shape(w, [&b](const scene_shape& s) { b.shape(s); });
  for (auto* root : w.roots()) b.markers(*root);
  b.finish_names();
  scene.ui = layout_ui(w, picture_scene::ui_width, picture_scene::ui_height);
  w.nav().for_each_outline_edge([&scene](engine::vec3 a, engine::vec3 c) {
    if (a.is_finite() && c.is_finite()) scene.nav_edges.push_back({pt{a.x, a.z}, pt{c.x, c.z}});
  });
  return scene;
}

namespace {

/// The title band across the top; returns where the rest may start.
int draw_title(canvas& cv, const std::vector<std::string>& title) {
  // Only the first line may be double size, and only if the longest line would fit the width at 12
  // pixels a character with 16 to spare. Three lines with a large first one make a band of 24 + 24
  // + 8 = 56 pixels, and the rest starts at 62.
  if (title.empty()) return 8;
  std::size_t longest = 0;
  for (auto& t : title) longest = std::max(longest, t.size());
  const int big = longest * 12 + 16 <= static_cast<std::size_t>(cv.img.width) ? 2 : 1;
  const int band = 12 * big + static_cast<int>(title.size() - 1) * 12 + 8;
  for (int yy = 0; yy < std::min(band, cv.img.height); ++yy)
    for (int xx = 0; xx < cv.img.width; ++xx) cv.blend(xx, yy, {10, 10, 14}, 0.8f);
  int ty = 5;
  for (std::size_t i = 0; i < title.size(); ++i) {
    const int sc = i == 0 ? big : 1;
    cv.text(8, ty, title[i], {250, 250, 250}, sc);
    ty += 12 * sc;
  }
  return band + 6;
}

int text_width(const std::string& s) {
  // Measures the same replaced text that is drawn, at scale 1; a caller drawing larger multiplies
  // the result.
  auto buf = easy_font_text(s);
  return stb_easy_font_width(buf.data());
}

void box(canvas& cv, float x, float y, float w, float h, rgb fill, float a, rgb edge) {
  std::vector<pt> r = {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
  cv.fill(r, fill, a);
  cv.outline(r, edge);
}

/// A scene with only UI: its buttons, bars and texts as the screen shows them.
image render_screen(const picture_scene& scene) {
  // The image has the fixed size of the UI layout, so item positions serve as pixels directly and
  // the caller's size limit plays no part.
  image img;
  img.width = static_cast<int>(picture_scene::ui_width);
  img.height = static_cast<int>(picture_scene::ui_height);
  img.pixels.assign(static_cast<std::size_t>(img.width) * static_cast<std::size_t>(img.height) * 3, 0);
  for (std::size_t i = 0; i < img.pixels.size(); i += 3) img.pixels[i] = 24, img.pixels[i + 1] = 26, img.pixels[i + 2] = 38;
  canvas cv{img};
  const int top = draw_title(cv, scene.overlay.title);
  for (auto& i : scene.ui) {
    // Squeezes positions into the space below the title: y = 0 lands at `top`, and y = ui_height
    // stays where it is. Item heights are not scaled.
    const float y = static_cast<float>(top) + i.y * (picture_scene::ui_height - static_cast<float>(top)) / picture_scene::ui_height;
    switch (i.what) {
      case ui_item::kind::button: {
        box(cv, i.x, y, i.w, i.h, i.interactable ? rgb{70, 90, 140} : rgb{70, 70, 80}, 0.95f, {200, 210, 240});
        // Doubled because the caption is drawn at scale 2; the width is needed to centre it in the
        // button.
        const int tw = text_width(i.text) * 2;
        cv.text(static_cast<int>(i.x + (i.w - static_cast<float>(tw)) / 2), static_cast<int>(y + i.h / 2 - 7), i.text,
                {250, 250, 250}, 2);
        cv.text(static_cast<int>(i.x + i.w + 8), static_cast<int>(y + i.h / 2 - 4), i.name, {140, 150, 170}, 1);
        break;
      }
      case ui_item::kind::bar:
        box(cv, i.x, y, i.w, i.h, {40, 40, 50}, 1, {200, 200, 210});
        // The filled part lies one pixel inside the frame: at 0.4, a bar 102 wide gets (102 - 2) *
        // 0.4 = 40 pixels. An empty bar skips this, or the inner box's edge would still show as a
        // line.
        if (i.fill > 0) box(cv, i.x + 1, y + 1, (i.w - 2) * i.fill, i.h - 2, {90, 200, 110}, 1, {90, 200, 110});
        cv.text(static_cast<int>(i.x), static_cast<int>(y - 12),
                i.text + " " + std::to_string(static_cast<int>(std::lround(i.fill * 100))) + "%", {220, 220, 220}, 1);
        break;
      case ui_item::kind::text:
        cv.text(static_cast<int>(i.x), static_cast<int>(y), i.text, {250, 250, 250}, 2);
        break;
    }
  }
  if (scene.ui.empty()) cv.text(8, top + 8, "nothing to show: no colliders, renderers or UI", {200, 200, 200}, 1);
  return img;
}

}  // namespace

image render_picture(const picture_scene& scene, int max_side) {
  // Nav edges or overlay paths alone do not make a map; such a scene goes to the UI screen as
  // well.
  if (scene.shapes.empty() && scene.markers.empty()) return render_screen(scene);
  max_side = std::clamp(max_side, 64, 8192);
  // The fit is worked out in double: a scene may hold an object at x = 3e9 or a collider 3e38
  // across, whose extents float cannot subtract or step through.
  double x0 = 1e300, x1 = -1e300, z0 = 1e300, z1 = -1e300;
  auto grow = [&](double x, double z) {
    if (!std::isfinite(x) || !std::isfinite(z)) return;
    x0 = std::min(x0, x), x1 = std::max(x1, x), z0 = std::min(z0, z), z1 = std::max(z1, z);
  };
  // Recomputes the bounds from nothing. With `only_small`, shapes whose bounding rectangle exceeds
  // a quarter of `full_area` are left out: for 10000 square metres, one of 40 by 40 counts and one
  // of 60 by 60 does not. Markers and the player's path count in both passes.
  auto fit = [&](bool only_small, double full_area) {
    x0 = 1e300, x1 = -1e300, z0 = 1e300, z1 = -1e300;
    for (auto& s : scene.shapes) {
      double sx0 = 1e300, sx1 = -1e300, sz0 = 1e300, sz1 = -1e300;
      for (auto& p : s.points)
        sx0 = std::min<double>(sx0, p.first), sx1 = std::max<double>(sx1, p.first),
        sz0 = std::min<double>(sz0, p.second), sz1 = std::max<double>(sz1, p.second);
      if (only_small && (sx1 - sx0) * (sz1 - sz0) > full_area / 4) continue;
      for (auto& p : s.points) grow(p.first, p.second);
    }
    for (auto& m : scene.markers) grow(m.x, m.z);
    for (auto& p : scene.overlay.path) grow(p.first, p.second);
  };
  fit(false, 0);
  // A ground much larger than everything on it would shrink the scene to a speck: fit what stands
  // on it instead, and let the ground run off the edges.
  if (x0 <= x1) {
    double full_w = x1 - x0, full_h = z1 - z0;
    double fx0 = x0, fx1 = x1, fz0 = z0, fz1 = z1;
    fit(true, full_w * full_h);
    // The closer view is used only when it at least halves the longer side. On a ground of 100 m,
    // objects spread over 30 m get it, while a spread of 70 m returns to the full bounds, as does
    // a scene where no bounds are left.
    if (!(x0 <= x1) || std::max(x1 - x0, z1 - z0) > 0.5 * std::max(full_w, full_h)) x0 = fx0, x1 = fx1, z0 = fz0, z1 = fz1;
  }
  // Nothing finite to fit: show 20 m by 20 m around the origin.
  if (!(x0 <= x1)) x0 = -10, x1 = 10, z0 = -10, z1 = 10;
  // At least 4 m across, and a margin around.
  const double cx = x0 / 2 + x1 / 2, cz = z0 / 2 + z1 / 2;
  // For contents 10 m by 6 m the halves are 5 * 1.08 + 0.5 = 5.9 and 3 * 1.08 + 0.5 = 3.74. With
  // max_side 590 the scale is 590 / 11.8 = 50 pixels a metre, and the image is 590 by about 374.
  // The minimum of 2 keeps a lone point from giving a span near zero.
  const double half_w = std::max((x1 - x0) / 2, 2.0) * 1.08 + 0.5, half_h = std::max((z1 - z0) / 2, 2.0) * 1.08 + 0.5;
  const double span = std::max(half_w, half_h) * 2;
  const double scale = max_side / span;  // pixels per metre
  image img;
  // A long, thin scene would get a very narrow image; the lower limit of 64 widens it, and the
  // extra space shows more of the world around the same centre.
  img.width = static_cast<int>(std::clamp(std::ceil(half_w * 2 * scale), 64.0, static_cast<double>(max_side)));
  img.height = static_cast<int>(std::clamp(std::ceil(half_h * 2 * scale), 64.0, static_cast<double>(max_side)));
  img.pixels.assign(static_cast<std::size_t>(img.width) * static_cast<std::size_t>(img.height) * 3, 0);
  for (std::size_t i = 0; i < img.pixels.size(); i += 3) img.pixels[i] = 28, img.pixels[i + 1] = 30, img.pixels[i + 2] = 34;
  canvas cv{img};
  auto to_px = [&](double x, double z) -> pt {
    // Far off the canvas is far enough: float keeps its sums finite.
    auto px = std::clamp((x - cx) * scale + img.width / 2.0, -1e7, 1e7);
    // z is subtracted because image rows count downwards. At 50 pixels a metre and a height of
    // 374, a point 1 m above the centre lands on row 187 - 50 = 137.
    auto pz = std::clamp(img.height / 2.0 - (z - cz) * scale, -1e7, 1e7);
    return {static_cast<float>(px), static_cast<float>(pz)};
  };

  std::vector<const footprint*> order;
  for (auto& s : scene.shapes) order.push_back(&s);
  // Lowest tops are painted first, so a crate covers the floor it stands on. The sort is stable:
  // shapes of equal height keep the order in which they were gathered, and the picture does not
  // change from run to run for that reason.
  std::stable_sort(order.begin(), order.end(), [](const footprint* a, const footprint* b) { return a->top < b->top; });
  for (auto* s : order) {
    std::vector<pt> px;
    for (auto& p : s->points)
      if (finite(p)) px.push_back(to_px(p.first, p.second));
    // A little of what lies underneath shows through the fill. Outline-only shapes, the triggers,
    // leave their inside unpainted.
    if (!s->outline_only) cv.fill(px, s->color, 0.85f);
    cv.outline(px, s->outline_only ? s->color : darker(s->color));
  }

  // Grid: lines at a power of ten of metres at least 12 pixels apart (1 m, 10 m, ...); the axes
  // brighter. Counted, not stepped: at most a few hundred lines whatever the scene's size.
  double step = 1;
  while (step * scale < 12) step *= 10;
  // With 50 pixels a metre the step stays 1 m; with 2 it becomes 10 m, as 2 is below 12 and 20 is
  // not.
  rgb grid{20, 22, 26}, axis{235, 235, 240};
  auto grid_lines = [&](double centre, double half, auto draw) {
    // The first line is the one at or just before the view's edge. A centre of 3 with a half width
    // of 5.9 and a step of 1 gives first = floor(-2.9) = -3 and count = 8 + 3 = 11, so lines run
    // from -3 to 8; the one outside the view is clipped.
    const double first = std::floor((centre - half) / step);
    const double count = std::min(std::floor((centre + half) / step) - first, 1000.0);
    for (double i = 0; i <= count; ++i) {
      const double g = (first + i) * step;
      // Compared with half a step rather than zero, so rounding in the multiplication cannot lose
      // the axis.
      draw(g, std::fabs(g) < step / 2 ? axis : grid);
    }
  };
  grid_lines(cx, half_w, [&](double gx, rgb c) { cv.line(to_px(gx, cz - half_h), to_px(gx, cz + half_h), c, 0.35f); });
  grid_lines(cz, half_h, [&](double gz, rgb c) { cv.line(to_px(cx - half_w, gz), to_px(cx + half_w, gz), c, 0.35f); });

  // The nav mesh's outline over the ground, under what moves.
  for (auto& e : scene.nav_edges) cv.line(to_px(e[0].first, e[0].second), to_px(e[1].first, e[1].second), {90, 255, 140}, 0.8f);

  const auto& ov = scene.overlay;
  // The player's path, then shots (a dot where they hit), then blasts, under the markers.
  for (std::size_t i = 1; i < ov.path.size(); ++i)
    cv.line(to_px(ov.path[i - 1].first, ov.path[i - 1].second), to_px(ov.path[i].first, ov.path[i].second), {120, 220, 255}, 0.9f);
  for (auto& s : ov.shots) {
    pt a = to_px(s.x0, s.z0), b = to_px(s.x1, s.z1);
    cv.line(a, b, {255, 230, 90}, 0.55f);
    if (s.hit) cv.disc(b, 2.5f, {230, 30, 30});
  }
  for (auto& b : ov.blasts) {
    pt c = to_px(b.x, b.z);
    // At least 3 pixels, so a small blast on a wide map stays visible around its dot.
    float r = static_cast<float>(std::clamp(b.radius * scale, 3.0, 1e6));
    std::vector<pt> ring;
    for (int i = 0; i < 48; ++i) {
      float a = 2 * pi * static_cast<float>(i) / 48;
      ring.push_back({c.first + r * std::cos(a), c.second + r * std::sin(a)});
    }
    cv.outline(ring, {255, 140, 0});
    cv.disc(c, 2.5f, {255, 140, 0});
  }

  // Where each agent is heading: its path ahead, a dot at the destination.
  for (auto& m : scene.markers) {
    pt from = to_px(m.x, m.z);
    for (auto& q : m.path) {
      pt to = to_px(q.first, q.second);
      cv.line(from, to, {255, 120, 40}, 0.7f);
      from = to;
    }
    if (!m.path.empty()) cv.disc(from, 2, {255, 120, 40});
  }
  // A separate pass after all the paths, so that no agent's path is drawn across another's marker.
  for (auto& m : scene.markers) {
    pt c = to_px(m.x, m.z);
    // 0.4 m in the map's scale but never under 5 pixels: 20 pixels at 50 a metre, 5 pixels at 5 a
    // metre.
    float r = static_cast<float>(std::max(5.0, 0.4 * scale));
    // Facing turned into image directions, with z flipped, and the direction at right angles to
    // it. Facing +z gives fwd (0, -1), up the image, and side (1, 0).
    pt fwd{m.dx, -m.dz}, side{m.dz, m.dx};
    if (m.player) {
      std::vector<pt> disc, ring;
      for (int i = 0; i < 24; ++i) {
        float a = 2 * pi * static_cast<float>(i) / 24;
        disc.push_back({c.first + r * std::cos(a), c.second + r * std::sin(a)});
        ring.push_back({c.first + (r + 2) * std::cos(a), c.second + (r + 2) * std::sin(a)});
      }
      // The white ring is a full disc 2 pixels larger; the blue one painted over it leaves a rim.
      cv.fill(ring, {255, 255, 255}, 1);
      cv.fill(disc, {40, 110, 230}, 1);
      cv.line(c, {c.first + fwd.first * r * 2.2f, c.second + fwd.second * r * 2.2f}, {255, 255, 255});
    } else {
      // A triangle with its tip 1.6 radii ahead and its base one radius behind, so the long end
      // shows the heading.
      std::vector<pt> tri = {{c.first + fwd.first * r * 1.6f, c.second + fwd.second * r * 1.6f},
                             {c.first - fwd.first * r + side.first * r, c.second - fwd.second * r + side.second * r},
                             {c.first - fwd.first * r - side.first * r, c.second - fwd.second * r - side.second * r}};
      cv.fill(tri, {255, 120, 40}, 1);
      cv.outline(tri, {255, 255, 255});
    }
  }

  // Names, centred on their objects, shadowed; one that would overlap a name already placed moves
  // below it, or is left out.
  std::vector<std::array<int, 4>> placed;
  // Earlier labels keep their place; later ones give way.
  for (auto& l : scene.labels) {
    std::string text = l.text.substr(0, 32);
    auto buf = easy_font_text(text);
    const int w = stb_easy_font_width(buf.data()), h = 10;
    pt c = to_px(l.x, l.z);
    int x = static_cast<int>(c.first) - w / 2, y0 = static_cast<int>(c.second) - h / 2;
    bool done = false;
    for (int attempt = 0; attempt < 3 && !done; ++attempt) {
      // The tries lie 11 pixels apart: at the object, then 11 and 22 below. After three clashes
      // the name is not drawn.
      const int y = y0 + attempt * (h + 1);
      const bool clash = std::any_of(placed.begin(), placed.end(), [&](const std::array<int, 4>& r) {
        // The comparisons are strict, so names whose boxes merely touch do not clash.
        return x < r[2] && r[0] < x + w && y < r[3] && r[1] < y + h;
      });
      if (clash) continue;
      cv.text(x + 1, y + 1, text, {0, 0, 0}, 1);
      cv.text(x, y, text, {255, 255, 255}, 1);
      placed.push_back({x, y, x + w, y + h});
      done = true;
    }
  }

  // Legend: the tags shown, with their colours, and the scale.
  std::vector<std::pair<std::string, rgb>> tags;
  // One row per tag, in the order the tags first appear among the shapes.
  for (auto& s : scene.shapes)
    if (std::none_of(tags.begin(), tags.end(), [&](auto& t) { return t.first == s.tag; })) tags.emplace_back(s.tag, tag_color(s.tag));
  // The player's marker gets its own row only when no shape already brought in the "Player" tag,
  // which would otherwise be listed twice.
  bool player_tag = std::any_of(tags.begin(), tags.end(), [](auto& t) { return t.first == "Player"; });
  if (!player_tag && std::any_of(scene.markers.begin(), scene.markers.end(), [](auto& m) { return m.player; }))
    tags.emplace_back("Player", rgb{40, 110, 230});
  if (std::any_of(scene.markers.begin(), scene.markers.end(), [](auto& m) { return !m.player; })) tags.emplace_back("agent", rgb{255, 120, 40});
  // The cut comes before the rows for lines and blasts are added, so a scene with many tags cannot
  // push those out.
  if (tags.size() > 20) tags.resize(20);
  if (!scene.nav_edges.empty()) tags.emplace_back("nav mesh outline", rgb{90, 255, 140});
  // A path of one point draws no line, so it needs no row.
  if (ov.path.size() > 1) tags.emplace_back("player's path", rgb{120, 220, 255});
  if (!ov.shots.empty()) tags.emplace_back("shot (red dot: hit)", rgb{255, 230, 90});
  if (!ov.blasts.empty()) tags.emplace_back("blast radius", rgb{255, 140, 0});
  // Drawn after the map, so the band covers what runs beneath it; its return value is where the
  // legend starts.
  int y = draw_title(cv, ov.title);
  for (auto& [name, color] : tags) {
    for (int yy = 0; yy < 10; ++yy)
      for (int xx = 0; xx < 10; ++xx) cv.blend(8 + xx, y + yy, color, 1);
    cv.text(24, y, name.substr(0, 40), {230, 230, 230}, 1);
    y += 14;
  }
  // HUD texts in the lower right corner.
  std::vector<std::string> hud;
  for (auto& i : scene.ui)
    if (i.what == ui_item::kind::text) hud.push_back(i.name + ": " + i.text.substr(0, 48));
    else if (i.what == ui_item::kind::bar) hud.push_back(i.name + ": " + std::to_string(static_cast<int>(std::lround(i.fill * 100))) + "%");
  if (hud.size() > 12) hud.resize(12);
  if (!hud.empty()) {
    int w = 0;
    for (auto& h : hud) w = std::max(w, text_width(h));
    // Each text takes 12 pixels with 8 to spare, so three make a box 44 high. Its right edge falls
    // at x + w + 10, 6 pixels from the image's edge.
    const int h = static_cast<int>(hud.size()) * 12 + 8, x = img.width - w - 16, top = img.height - h - 8;
    box(cv, static_cast<float>(x), static_cast<float>(top), static_cast<float>(w + 10), static_cast<float>(h), {10, 10, 14}, 0.8f,
        {120, 120, 130});
    for (std::size_t i = 0; i < hud.size(); ++i) cv.text(x + 5, top + 5 + static_cast<int>(i) * 12, hud[i], {240, 240, 240}, 1);
  }
  char note[64];
  std::snprintf(note, sizeof note, "grid %g m, +x right, +z up", step);
  cv.text(8, img.height - 14, note, {200, 200, 200}, 1);
  return img;
}

void write_picture(const engine::world& w, const std::filesystem::path& file) { write_png(render_picture(gather_picture(w)), file); }

namespace {

void put_u32(std::string& out, std::uint32_t v) {
  // Most significant byte first, as PNG stores its numbers: 13 becomes 00 00 00 0d.
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((v >> shift) & 0xff));
}

/// One PNG chunk: length, type, data and the CRC of type and data.
void put_chunk(std::string& out, const char (&type)[5], const std::uint8_t* data, std::size_t size) {
  put_u32(out, static_cast<std::uint32_t>(size));
  // Marks where the type begins. The length before it is outside the checksum, which covers the 4
  // type bytes and the data; the length itself counts the data alone.
  const std::size_t at = out.size();
  out.append(type, 4);
  out.append(reinterpret_cast<const char*>(data), size);
  put_u32(out, static_cast<std::uint32_t>(
                   crc32(0, reinterpret_cast<const Bytef*>(out.data() + at), static_cast<uInt>(size + 4))));
}

}  // namespace

std::string encode_png(const image& img) {
  const auto w = static_cast<std::size_t>(img.width), h = static_cast<std::size_t>(img.height);
  // The limit of 32768 a side also keeps the sizes within zlib's 32-bit counts: the filtered rows
  // take at most (32768 * 3 + 1) * 32768 = 3221258240 bytes. The pixel count must match exactly
  // because the rows are read without further checks.
  if (img.width <= 0 || img.height <= 0 || img.pixels.size() != w * h * 3 || w > (1u << 15) || h > (1u << 15))
    throw std::runtime_error("the picture's size does not make an image");
  // Every row with the "sub" filter (each byte less the same colour's byte to its left): the
  // pictures are mostly flat colour, which this turns into runs of zeros. Deflate looks only for
  // runs then (Z_RLE at level 1), many times faster than a full search for a file a little larger.
  const std::size_t stride = w * 3;
  // Each row has one extra byte in front, naming the filter used for it.
  std::vector<std::uint8_t> rows((stride + 1) * h);
  for (std::size_t y = 0; y < h; ++y) {
    const std::uint8_t* in = img.pixels.data() + y * stride;
    std::uint8_t* out = rows.data() + y * (stride + 1);
    out[0] = 1;
    // The first pixel has no left neighbour and is stored as it is.
    for (std::size_t i = 0; i < 3; ++i) out[1 + i] = in[i];
    // The difference wraps modulo 256: 10 after 20 is stored as 246, and the reader's addition
    // wraps back to 10.
    for (std::size_t i = 3; i < stride; ++i) out[1 + i] = static_cast<std::uint8_t>(in[i] - in[i - 3]);
  }
  z_stream z{};
  if (deflateInit2(&z, 1, Z_DEFLATED, 15, 8, Z_RLE) != Z_OK) throw std::runtime_error("cannot start compressing the picture");
  // The bound is asked for after deflateInit2 because it depends on the chosen settings. With that
  // much room a single deflate call can finish the stream; any result but Z_STREAM_END counts as
  // failure.
  std::vector<std::uint8_t> packed(deflateBound(&z, static_cast<uLong>(rows.size())));
  z.next_in = rows.data();
  z.avail_in = static_cast<uInt>(rows.size());
  z.next_out = packed.data();
  z.avail_out = static_cast<uInt>(packed.size());
  const int rc = deflate(&z, Z_FINISH);
  // Read before deflateEnd releases the stream, which in turn happens before the result is
  // checked, so a failed run is released too.
  const std::size_t packed_size = z.total_out;
  deflateEnd(&z);
  if (rc != Z_STREAM_END) throw std::runtime_error("cannot compress the picture");

  std::string png("\x89PNG\r\n\x1a\n", 8);
  std::uint8_t header[13] = {};
  for (int i = 0; i < 4; ++i) {
    header[i] = static_cast<std::uint8_t>(w >> (24 - 8 * i));
    header[4 + i] = static_cast<std::uint8_t>(h >> (24 - 8 * i));
  }
  header[8] = 8;  // bits per sample
  header[9] = 2;  // RGB; compression, filter method and interlace stay 0
  put_chunk(png, "IHDR", header, sizeof header);
  // `packed` was sized for the worst case; only the bytes actually produced go into the chunk.
  put_chunk(png, "IDAT", packed.data(), packed_size);
  put_chunk(png, "IEND", nullptr, 0);
  return png;
}

void write_png(const image& img, const std::filesystem::path& file) {
  std::string png;
  try {
    // Encoding is finished before the file is opened, so a picture that cannot be encoded leaves
    // an existing file as it was.
    png = encode_png(img);
  } catch (const std::runtime_error& e) {
    throw std::runtime_error("cannot encode the picture " + file.string() + ": " + e.what());
  }
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  if (out) out.write(png.data(), static_cast<std::streamsize>(png.size()));
  // Closing writes out what the stream still holds, so a failure at that point is caught by the
  // check below instead of being lost in the destructor.
  if (out) out.close();
  if (!out) throw std::runtime_error("cannot write the picture " + file.string());
}

}  // namespace app
