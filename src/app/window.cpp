/*
 * Runs a level in a window: play_window loads the world, opens an SDL window with an OpenGL
 * context and repeats window_frame until quit. A frame gathers SDL events into window_input, steps
 * the world, then paints it without a depth buffer: scene_view turns shapes into shaded polygons,
 * clips, projects and sorts them, and hands them to ImGui's background draw list, under the HUD
 * and the overlay. window_state carries input, view, pause flags and trace tail from frame to
 * frame. Events go in before the world steps, and pointers to its objects are looked up again
 * afterwards.
 */
#include "app/window.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_opengl.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <memory>
#include <string_view>
#include <vector>

#include <imgui.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>

#include "app/picture.h"
#include "app/runner.h"
#include "app/scene_shapes.h"
#include "app/trace_file.h"
#include "platform/flow/flow_services.h"
#include "platform/media/renderers.h"
#include "platform/nav/nav_mesh_agent.h"
#include "platform/runtime/world.h"
#include "platform/scene/game_object.h"
#include "platform/runtime/world_driver.h"

namespace app {

bool display_named() {
  auto set = [](const char* n) {
    const char* v = std::getenv(n);
    // A variable set to an empty string counts as not set.
    return v && *v;
  };
  return set("DISPLAY") || set("WAYLAND_DISPLAY");
}

namespace {

using engine::quat;
using engine::vec3;

// ---- input ------------------------------------------------------------------------------------

struct key_binding {
  SDL_Scancode code;
  engine::key k;
};
// Scancodes name physical key positions, so W, A, S and D keep their places on any keyboard
// layout. poll_events scans the whole table for every key event, so the order of rows does not
// matter. F12 has no row because poll_events keeps it for the overlay.
const key_binding bindings[] = {
    {SDL_SCANCODE_W, engine::key::W},           {SDL_SCANCODE_A, engine::key::A},
    {SDL_SCANCODE_S, engine::key::S},           {SDL_SCANCODE_D, engine::key::D},
    {SDL_SCANCODE_LSHIFT, engine::key::LeftShift}, {SDL_SCANCODE_C, engine::key::C},
    {SDL_SCANCODE_SPACE, engine::key::Space},   {SDL_SCANCODE_R, engine::key::R},
    {SDL_SCANCODE_E, engine::key::E},           {SDL_SCANCODE_Q, engine::key::Q},
    {SDL_SCANCODE_L, engine::key::L},           {SDL_SCANCODE_O, engine::key::O},
    {SDL_SCANCODE_F, engine::key::F},           {SDL_SCANCODE_X, engine::key::X},
    {SDL_SCANCODE_T, engine::key::T},           {SDL_SCANCODE_F1, engine::key::F1},
    {SDL_SCANCODE_F2, engine::key::F2},         {SDL_SCANCODE_F3, engine::key::F3},
    {SDL_SCANCODE_F4, engine::key::F4},         {SDL_SCANCODE_ESCAPE, engine::key::Escape},
    {SDL_SCANCODE_RETURN, engine::key::Return}, {SDL_SCANCODE_TAB, engine::key::Tab},
    {SDL_SCANCODE_LCTRL, engine::key::LeftControl}, {SDL_SCANCODE_UP, engine::key::UpArrow},
    {SDL_SCANCODE_DOWN, engine::key::DownArrow}, {SDL_SCANCODE_LEFT, engine::key::LeftArrow},
    {SDL_SCANCODE_RIGHT, engine::key::RightArrow}, {SDL_SCANCODE_1, engine::key::Alpha1},
    {SDL_SCANCODE_2, engine::key::Alpha2},      {SDL_SCANCODE_3, engine::key::Alpha3},
    {SDL_SCANCODE_4, engine::key::Alpha4},      {SDL_SCANCODE_5, engine::key::Alpha5},
    {SDL_SCANCODE_6, engine::key::Alpha6},      {SDL_SCANCODE_7, engine::key::Alpha7},
    {SDL_SCANCODE_8, engine::key::Alpha8},      {SDL_SCANCODE_9, engine::key::Alpha9},
    {SDL_SCANCODE_0, engine::key::Alpha0},
};

/// Mouse movement in pixels to the "Mouse X"/"Mouse Y" axes.
constexpr float mouse_sensitivity = 0.1f;

/// The keyboard and mouse as the game reads them, gathered from SDL events between frames.
class window_input : public engine::input_source {
 public:
  // Held state, indexed by engine::key: an entry stays true from key down to key up, over as many
  // frames as that takes. The movement and clicks below are one-shot and are emptied by feed.
  std::array<bool, engine::key_count> keys{};
  bool fire1 = false, fire2 = false;
  float dx = 0, dy = 0;
  std::vector<std::string> clicks;

  // Hands over everything gathered since the last call, then zeroes the movement and drops the
  // clicks so that none is delivered twice. Code that wants dx or dy for itself must read them
  // before this runs.
  void feed(engine::input_state& in, double) override {
    for (int i = 0; i < engine::key_count; ++i) in.set_key(static_cast<engine::key>(i), keys[static_cast<std::size_t>(i)]);
    in.set_button(engine::button::Fire1, fire1);
    in.set_button(engine::button::Fire2, fire2);
    in.set_axis(engine::axis::MouseX, dx * mouse_sensitivity);
    // SDL's y grows downwards, so the sign is turned: 20 pixels up arrive as dy = -20 and become
    // +2.0 on the axis.
    in.set_axis(engine::axis::MouseY, -dy * mouse_sensitivity);
    dx = dy = 0;
    for (auto& c : clicks) in.click(c);
    clicks.clear();
  }
  // Lets go of held keys and buttons only; movement and clicks already gathered still reach the
  // next feed.
  void release_all() {
    keys = {};
    fire1 = fire2 = false;
  }
};

// ---- the view -----------------------------------------------------------------------------------

struct camera {
  vec3 position{0, 2, -8};
  quat rotation{};
  float fov_deg = 60;
};

// One polygon on its way to the screen: p holds up to four world corners, screen the outline after
// clipping. Cutting a quad with one plane gives at most five corners, so eight leave room. depth
// is the distance of the farthest corner, the key for the back-to-front sort.
struct face {
  std::array<vec3, 4> p;
  int n = 4;
  ImU32 color = 0;
  bool two_sided = false;
  float depth = 0;
  std::array<ImVec2, 8> screen{};
  int screen_n = 0;
};

// Light is clamped to 0..1 before scaling; alpha is not, so callers must pass it in that range.
ImU32 shade(rgb c, float light, float alpha = 1) {
  light = std::clamp(light, 0.0f, 1.0f);
  return IM_COL32(static_cast<int>(c.r * light), static_cast<int>(c.g * light), static_cast<int>(c.b * light),
                  static_cast<int>(255 * alpha));
}

struct scene_view {
  camera cam;
  int width = 1280, height = 720;
  std::vector<face> faces;
  // Points from the scene towards the light, so a face is brightest when its normal lines up with
  // this vector.
  const vec3 light = vec3{0.4f, 0.8f, -0.45f}.normalized();

  // World point to camera space: x right, y up, z forward. The clipping and projection below rely
  // on z being the distance ahead of the camera.
  vec3 to_cam(vec3 p) const { return cam.rotation.inverse() * (p - cam.position); }

  /// Adds a flat polygon. `inside`, for a face of a closed solid, is a point inside it: the face's
  /// normal is turned away from it, whatever the winding. Faces turned away from the camera are
  /// skipped unless two-sided.
  void add_face(std::initializer_list<vec3> pts, rgb c, bool two_sided = false, const vec3* inside = nullptr) {
    add_face(pts.begin(), static_cast<int>(pts.size()), c, two_sided, inside);
  }
  void add_face(const vec3* pts, int count, rgb c, bool two_sided = false, const vec3* inside = nullptr) {
    face f;
    f.n = 0;
    // A face has room for four corners; a longer polygon is dropped whole rather than cut short.
    if (count > 4) return;
    for (int i = 0; i < count; ++i) {
      // One NaN or infinite corner drops the face, which keeps bad transforms out of the sort and
      // the draw list.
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
    // Drops faces with no area, such as those whose corners fall on one point or one line. Written
    // as a negated comparison so that a NaN length is rejected too.
    if (!(len > 1e-9f)) return;
    normal = normal / len;
    // With a point inside the solid known, a normal that points towards it is flipped, so callers
    // need not keep a consistent winding. This holds for convex solids, such as the boxes and
    // capsules here.
    if (inside && engine::dot(normal, centre - *inside) < 0) normal = normal * -1.0f;
    float facing = engine::dot(normal, cam.position - centre);
    if (facing <= 0 && !two_sided) return;
    // A two-sided face seen from behind is lit by the side that shows.
    if (facing <= 0) normal = normal * -1.0f;
    // Ambient 0.35 plus up to 0.65 from the light: a face turned away from it keeps 35% of its
    // colour, one square to it gets 100%, and one at 60 degrees gets 0.35 + 0.65 * 0.5 = 0.675.
    f.color = shade(c, 0.35f + 0.65f * std::max(0.0f, engine::dot(normal, light)));
    f.two_sided = two_sided;
    if (!project(f)) return;
    faces.push_back(f);
  }

  /// Clips to the near plane and projects; false when nothing is in front of the camera.
  bool project(face& f) {
    constexpr float near_z = 0.05f;
    std::array<vec3, 8> in{}, out{};
    int n = f.n, m = 0;
    for (int i = 0; i < n; ++i) in[static_cast<std::size_t>(i)] = to_cam(f.p[static_cast<std::size_t>(i)]);
    // Walks the edges in order, keeping each corner in front of the plane and adding a point where
    // an edge crosses it. A quad with one corner behind keeps three and gains two, five in all.
    // The order round the outline is kept, which the convex fill needs.
    for (int i = 0; i < n; ++i) {
      vec3 a = in[static_cast<std::size_t>(i)], b = in[static_cast<std::size_t>((i + 1) % n)];
      bool ain = a.z >= near_z, bin = b.z >= near_z;
      if (ain && m < 8) out[static_cast<std::size_t>(m++)] = a;
      if (ain != bin && m < 8) {
        // Share of the way from a to b at which the edge meets the plane: a.z = -0.95 and b.z =
        // 1.05 give 1.0 / 2.0 = 0.5. The two ends lie on different sides, so the divisor is not
        // zero.
        float s = (near_z - a.z) / (b.z - a.z);
        out[static_cast<std::size_t>(m++)] = a + (b - a) * s;
      }
    }
    if (m < 3) return false;
    // Focal length in pixels from the vertical field of view; dividing by 360 rather than 180
    // halves the angle. At 60 degrees and 720 pixels of height it is 360 / tan(30°), about 624.
    // Width does not enter, so a wider window shows more at the sides.
    float focal = static_cast<float>(height) / 2 / std::tan(cam.fov_deg * 3.14159265f / 360);
    float depth = 0;
    for (int i = 0; i < m; ++i) {
      vec3 p = out[static_cast<std::size_t>(i)];
      // Clipping has left z at about near_z or more, so the division is sound. Screen y grows
      // downwards, hence the minus.
      f.screen[static_cast<std::size_t>(i)] = ImVec2(static_cast<float>(width) / 2 + p.x / p.z * focal,
                                                     static_cast<float>(height) / 2 - p.y / p.z * focal);
      depth = std::max(depth, p.z);
    }
    f.screen_n = m;
    f.depth = depth;
    return true;
  }

  /// A box from its eight corners (corner i at -/+ along x, y, z for bits 0, 1, 2).
  void box(const std::array<vec3, 8>& v, vec3 inside, rgb col) {
    // Each row goes round one side, neighbours differing in a single bit; a row out of that order
    // would give a crossed quad. The first row, 0 2 3 1, is the side with bit 2 clear, at low z.
    // Direction round the side is free, since `inside` settles the normal.
    static const int idx[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (auto& q : idx) add_face({v[q[0]], v[q[1]], v[q[2]], v[q[3]]}, col, false, &inside);
  }

  /// A sphere stretched along `axis` by `half` each way (a capsule; half 0 is a sphere).
  void capsule(vec3 centre, vec3 axis, float r, float half, rgb col) {
    if (!(r > 0) || !std::isfinite(r) || !centre.is_finite() || !axis.is_finite()) return;
    axis = axis.normalized();
    // Any vector square to the axis will do, but the cross product shrinks to nothing when the two
    // are parallel; an axis near vertical is therefore crossed with right instead of up.
    vec3 side = std::fabs(axis.y) < 0.9f ? engine::cross(axis, vec3::up()).normalized() : engine::cross(axis, vec3::right()).normalized();
    vec3 other = engine::cross(side, axis);
    constexpr int stacks = 8, slices = 12;
    constexpr float pi = 3.14159265f;
    // Rings from the top pole to the bottom one; the equator twice, once per cap.
    std::vector<std::array<vec3, slices>> rings;
    // Nine steps from pole to pole, the middle one giving two rings: ten rings, numbered 0 to 9.
    // Rings of the upper half are shifted by +half along the axis and those of the lower by -half,
    // so with r = 0.5 and half = 0.5 the poles lie 1.0 from the centre.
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
      // Band 4 joins the two equators and is the straight wall of the capsule. In a sphere it has
      // no height.
      if (half <= 0 && i == stacks / 2) continue;  // the two equators coincide
      for (std::size_t sl = 0; sl < slices; ++sl) {
        std::size_t nx = (sl + 1) % slices;
        // At the poles one edge of the quad shrinks to a point and leaves a triangle, which
        // add_face still gives a usable normal.
        add_face({rings[i][sl], rings[i + 1][sl], rings[i + 1][nx], rings[i][nx]}, col, false, &centre);
      }
    }
  }

  /// Solid shapes; trigger volumes are left out of the view.
  void shape(const scene_shape& s) {
    if (s.trigger) return;
    switch (s.shape) {
      case scene_shape::kind::box: box(s.points, s.centre, s.color); break;
      case scene_shape::kind::capsule: capsule(s.centre, s.axis, s.radius, s.half, s.color); break;
      // Flat shapes have no inside to turn a normal from, so they are drawn from both sides.
      case scene_shape::kind::flat: add_face(s.points.data(), s.count, s.color, true); break;
    }
  }

  /// A line in the world, cut at the near plane.
  void line3d(ImDrawList* dl, vec3 a, vec3 b, ImU32 col, float thickness = 1.0f) {
    float focal = static_cast<float>(height) / 2 / std::tan(cam.fov_deg * 3.14159265f / 360);
    vec3 ca = to_cam(a), cb = to_cam(b);
    constexpr float near_z = 0.05f;
    // With both ends behind the plane nothing is left to draw. Past this test at most one end
    // needs cutting, and the ends lie on different sides of the plane, so the divisions below
    // cannot be by zero.
    if (ca.z < near_z && cb.z < near_z) return;
    if (ca.z < near_z) ca = ca + (cb - ca) * ((near_z - ca.z) / (cb.z - ca.z));
    if (cb.z < near_z) cb = cb + (ca - cb) * ((near_z - cb.z) / (ca.z - cb.z));
    auto px = [&](vec3 p) {
      return ImVec2(static_cast<float>(width) / 2 + p.x / p.z * focal, static_cast<float>(height) / 2 - p.y / p.z * focal);
    };
    dl->AddLine(px(ca), px(cb), col, thickness);
  }

  void draw_grid(ImDrawList* dl) {
    float cx = std::round(cam.position.x), cz = std::round(cam.position.z);
    const ImU32 col = IM_COL32(70, 75, 85, 255);
    for (int i = -30; i <= 30; i += 2) {
      float fi = static_cast<float>(i);
      line3d(dl, {cx + fi, 0, cz - 30}, {cx + fi, 0, cz + 30}, col);
      line3d(dl, {cx - 30, 0, cz + fi}, {cx + 30, 0, cz + fi}, col);
    }
  }

  /// Every navigation agent's path ahead (rabbits heading for their targets), just above the ground.
  void draw_paths(const engine::game_object& o, ImDrawList* dl, std::vector<vec3>& ahead) {
    // Returning here leaves out the whole subtree of an inactive object, not just the object.
    if (!o.active_in_hierarchy()) return;
    if (auto* a = o.get_component<engine::nav_mesh_agent>()) {
      // `ahead` is one buffer passed through the whole recursion, so its storage is reused from
      // agent to agent. Its contents matter only until the loop below ends.
      a->path_ahead(ahead);
      const vec3 lift{0, 0.05f, 0};
      // Starts at the agent's feet: the transform sits base_offset above the ground.
      vec3 from = o.transform().position() - vec3{0, a->base_offset, 0};
      for (auto& q : ahead) {
        if (!q.is_finite() || !from.is_finite()) break;
        line3d(dl, from + lift, q + lift, IM_COL32(255, 120, 40, 220), 2.0f);
        from = q;
      }
    }
    for (auto* c : o.children()) draw_paths(*c, dl, ahead);
  }

  // Paints from back to front, since ImGui's list has no depth test: sky, grid, solids from far to
  // near, then the agents' paths. Whatever is added later covers what is there, so the paths show
  // through solids. The camera, width and height must be set before the call.
  void draw(const engine::world& w, ImDrawList* dl) {
    faces.clear();
    dl->AddRectFilledMultiColor(ImVec2(0, 0), ImVec2(static_cast<float>(width), static_cast<float>(height)), IM_COL32(95, 125, 165, 255),
                                IM_COL32(95, 125, 165, 255), IM_COL32(40, 44, 52, 255), IM_COL32(40, 44, 52, 255));
    draw_grid(dl);
    for_each_shape(w, [this](const scene_shape& s) { shape(s); });
    // Each face is placed as a whole by its farthest corner; greater depth is drawn first, so
    // nearer faces cover it.
    std::sort(faces.begin(), faces.end(), [](const face& a, const face& b) { return a.depth > b.depth; });
    for (auto& f : faces) {
      dl->AddConvexPolyFilled(f.screen.data(), f.screen_n, f.color);
      dl->AddPolyline(f.screen.data(), f.screen_n, IM_COL32(0, 0, 0, 60), ImDrawFlags_Closed, 1.0f);
    }
    std::vector<vec3> ahead;
    for (auto* root : w.roots()) draw_paths(*root, dl, ahead);
  }
};

/// The camera object: "cam" under the player, else an active "cam" anywhere (a seat camera), else any "cam".
const engine::game_object* find_camera(const engine::world& w) {
  std::vector<const engine::game_object*> stack;
  if (auto* p = w.find_with_tag("Player")) stack.push_back(p);
  while (!stack.empty()) {
    auto* o = stack.back();
    stack.pop_back();
    // Inactive objects under the player are passed over, but their children are still searched;
    // the second search skips inactive subtrees altogether.
    if (o->name() == "cam" && o->active_in_hierarchy()) return o;
    for (auto* c : o->children()) stack.push_back(c);
  }
  // A seated player is hidden: the active seat camera (a seat's own or the turret sight) shows the view.
  for (auto* root : w.roots()) stack.push_back(root);
  while (!stack.empty()) {
    auto* o = stack.back();
    stack.pop_back();
    if (!o->active_in_hierarchy()) continue;
    if (o->name() == "cam") return o;
    for (auto* c : o->children()) stack.push_back(c);
  }
  // Last resort, whatever its active state; a null result makes window_frame use the free camera.
  return w.find("cam");
}

// Gathers, from active objects only, what the HUD and overlay show. The pointers belong to the
// world and are good only until it next changes, so the lists are built afresh each frame after
// the world's step.
void collect_ui(const engine::game_object& o, std::vector<const engine::text_mesh*>& texts,
                std::vector<const engine::ui_image*>& bars, std::vector<const engine::game_object*>& buttons) {
  if (!o.active_in_hierarchy()) return;
  for (auto* t : o.get_components<engine::text_mesh>())
    if (t->enabled() && !t->text().empty()) texts.push_back(t);
  for (auto* b : o.get_components<engine::ui_image>())
    if (b->enabled()) bars.push_back(b);
  std::string lower = o.name();
  // tolower is undefined for negative values other than EOF, which a plain char can hold, hence
  // the cast through unsigned char.
  for (auto& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  // A button is known by its name, not by a component: any name containing "button" in any case
  // counts.
  if (lower.find("button") != std::string::npos) buttons.push_back(&o);
  for (auto* c : o.children()) collect_ui(*c, texts, bars, buttons);
}

// Owns the SDL window, GL context and ImGui. The destructor undoes only the stages that open
// reached, so an open that failed halfway needs no other cleanup. ImGui goes first because its
// OpenGL backend frees its objects in a context that must still exist.
struct sdl_session {
  SDL_Window* window = nullptr;
  SDL_GLContext gl = nullptr;
  bool imgui = false;
  ~sdl_session() {
    if (imgui) {
      ImGui_ImplOpenGL3_Shutdown();
      ImGui_ImplSDL2_Shutdown();
      ImGui::DestroyContext();
    }
    if (gl) SDL_GL_DeleteContext(gl);
    if (window) SDL_DestroyWindow(window);
    SDL_Quit();
  }

  /// Opens the window with an OpenGL 3.3 core context and the ImGui overlay; false when it cannot.
  bool open(const std::string& title) {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return false;
    // With DISPLAY set but no server behind it, SDL falls back to a driver that shows nothing
    // ("offscreen", "dummy"): a window nobody sees, running for ever. Only a driver asked for by
    // name (SDL_VIDEODRIVER) is taken as meant.
    if (const char* driver = SDL_GetCurrentVideoDriver();
        driver && !std::getenv("SDL_VIDEODRIVER") &&
        (std::string_view(driver) == "offscreen" || std::string_view(driver) == "dummy"))
      return false;
    // The attributes shape the window's pixel format and the context, so they must be set before
    // either is created.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1280, 720,
                              SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE);
    if (!window || !(gl = SDL_GL_CreateContext(window))) return false;
    SDL_GL_MakeCurrent(window, gl);
    // Asks for vertical sync. The main loop has no wait of its own, so the buffer swap is what
    // paces it.
    SDL_GL_SetSwapInterval(1);
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGui::GetIO().IniFilename = nullptr;  // no imgui.ini beside the working directory
    ImGui::StyleColorsDark();
    ImGui_ImplSDL2_InitForOpenGL(window, gl);
    ImGui_ImplOpenGL3_Init("#version 330 core");
    // Set only after the context and both backends are up, as the destructor shuts down all three
    // on this flag.
    imgui = true;
    return true;
  }
};

/// What the window keeps from one frame to the next.
struct window_state {
  window_input input;
  scene_view view;
  // step asks for a single game frame while paused; window_frame clears it once that frame has
  // run.
  bool overlay = true, paused = false, step = false, running = true;
  float free_yaw = 0, free_pitch = 10;
  std::deque<std::string> tail;  // the trace's last lines, for the overlay
};

/// SDL's events into the game's input. F12 toggles the overlay (and lets go of every key); keys
/// and clicks the overlay takes are not the game's.
void poll_events(window_state& st, bool relative) {
  auto& input = st.input;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    // ImGui sees every event first, including those that the game gets too.
    ImGui_ImplSDL2_ProcessEvent(&e);
    const ImGuiIO& io = ImGui::GetIO();
    switch (e.type) {
      case SDL_QUIT: st.running = false; break;
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        bool down = e.type == SDL_KEYDOWN;
        if (e.key.keysym.scancode == SDL_SCANCODE_F12 && down && !e.key.repeat) {
          st.overlay = !st.overlay;
          input.release_all();
          break;
        }
        // While a text field has the keyboard, key events stay out of the game's keys.
        if (io.WantTextInput) break;
        for (auto& b : bindings)
          if (b.code == e.key.keysym.scancode) input.keys[static_cast<std::size_t>(b.k)] = down;
        break;
      }
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        bool down = e.type == SDL_MOUSEBUTTONDOWN;
        // Only presses are withheld when the overlay wants the mouse. Releases pass through, so a
        // button pressed in the game and let go over the overlay does not stay held.
        if (down && io.WantCaptureMouse && !relative) break;
        if (e.button.button == SDL_BUTTON_LEFT) input.fire1 = down;
        if (e.button.button == SDL_BUTTON_RIGHT) input.fire2 = down;
        break;
      }
      case SDL_MOUSEMOTION:
        // With the cursor captured all movement counts; otherwise only a drag with the right
        // button outside the overlay does.
        if (relative || (!io.WantCaptureMouse && (e.motion.state & SDL_BUTTON_RMASK))) {
          // Added up rather than assigned, as several motion events can arrive in one frame.
          input.dx += static_cast<float>(e.motion.xrel);
          input.dy += static_cast<float>(e.motion.yrel);
        }
        break;
      default: break;
    }
  }
}

/// The free camera (levels without a player camera) turns with the right mouse and flies with the
/// arrow keys; it reads the mouse before the game's frame takes it.
void fly_free_camera(window_state& st, float dt) {
  auto& view = st.view;
  if (st.input.fire2) {
    // 0.2 degrees per pixel, so a drag of 100 pixels turns by 20. Pitch is held short of straight
    // up and down, which keeps the view from tipping over.
    st.free_yaw += st.input.dx * 0.2f;
    st.free_pitch = std::clamp(st.free_pitch + st.input.dy * 0.2f, -89.0f, 89.0f);
  }
  view.cam.rotation = quat::euler({st.free_pitch, st.free_yaw, 0});
  // 8 units a second, about 0.13 in a frame of 1/60 s. Directions are summed, so opposite keys
  // cancel and two at right angles move faster than one.
  float speed = 8 * dt;
  const auto& k = st.input.keys;
  vec3 move{};
  if (k[static_cast<std::size_t>(engine::key::UpArrow)]) move = move + view.cam.rotation * vec3::forward();
  if (k[static_cast<std::size_t>(engine::key::DownArrow)]) move = move - view.cam.rotation * vec3::forward();
  if (k[static_cast<std::size_t>(engine::key::RightArrow)]) move = move + view.cam.rotation * vec3::right();
  if (k[static_cast<std::size_t>(engine::key::LeftArrow)]) move = move - view.cam.rotation * vec3::right();
  view.cam.position = view.cam.position + move * speed;
}

void draw_crosshair(const scene_view& view) {
  auto* dl = ImGui::GetForegroundDrawList();
  ImVec2 c(static_cast<float>(view.width) / 2, static_cast<float>(view.height) / 2);
  dl->AddLine(ImVec2(c.x - 8, c.y), ImVec2(c.x + 8, c.y), IM_COL32(255, 255, 255, 200));
  dl->AddLine(ImVec2(c.x, c.y - 8), ImVec2(c.x, c.y + 8), IM_COL32(255, 255, 255, 200));
}

/// The HUD: texts and fill bars of the scene, in a corner. Returns the scene's buttons.
std::vector<const engine::game_object*> draw_hud(const engine::world& w, const window_state& st) {
  std::vector<const engine::text_mesh*> texts;
  std::vector<const engine::ui_image*> bars;
  std::vector<const engine::game_object*> buttons;
  for (auto* r : w.roots()) collect_ui(*r, texts, bars, buttons);
  // The pivot (0, 1) pins the bottom left corner, so the panel grows upwards as texts are added.
  // It takes no input, so clicks on it still reach the game.
  ImGui::SetNextWindowPos(ImVec2(10, static_cast<float>(st.view.height) - 10), ImGuiCond_Always, ImVec2(0, 1));
  ImGui::SetNextWindowBgAlpha(0.35f);
  ImGui::Begin("hud", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoInputs |
                                   ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav);
  for (auto* t : texts) ImGui::TextUnformatted(t->text().c_str());
  for (auto* b : bars) {
    ImGui::ProgressBar(std::clamp(b->fill_amount(), 0.0f, 1.0f), ImVec2(200, 0), b->object().name().c_str());
  }
  if (texts.empty() && bars.empty()) ImGui::TextUnformatted(st.overlay ? "F12: play" : "F12: overlay");
  ImGui::End();
  return buttons;
}

/// The overlay: frame, time and counts, pause and step, a click for every button, the trace's tail.
void draw_overlay(const engine::world& w, window_state& st, const engine::game_object* cam_obj,
                  const std::vector<const engine::game_object*>& buttons) {
  ImGui::SetNextWindowPos(ImVec2(10, 10), ImGuiCond_FirstUseEver);
  ImGui::SetNextWindowSize(ImVec2(460, 380), ImGuiCond_FirstUseEver);
  ImGui::Begin("sandbox (F12 hides)");
  ImGui::Text("%s  frame %llu  t %.2f s  %.0f fps", w.scene_name().c_str(),
              static_cast<unsigned long long>(w.time().frame_count()), w.time().frame_time(),
              static_cast<double>(ImGui::GetIO().Framerate));
  ImGui::Text("objects %zu  routines %zu  camera %s", w.object_count(), w.live_routine_count(),
              cam_obj ? cam_obj->path().c_str() : "free (right mouse, arrows)");
  ImGui::Checkbox("pause", &st.paused);
  ImGui::SameLine();
  // The button is called before the pause test so that it is drawn even when the game runs;
  // pressed then, it does nothing.
  if (ImGui::Button("step") && st.paused) st.step = true;
  if (!buttons.empty() && ImGui::CollapsingHeader("click", ImGuiTreeNodeFlags_DefaultOpen))
    for (auto* b : buttons) {
      std::string p = b->path();
      // The object's path is both label and click target. The click waits in the input until the
      // next feed, so while paused it is delivered by the next step.
      if (ImGui::Button(p.c_str())) st.input.clicks.push_back(p);
    }
  if (ImGui::CollapsingHeader("trace", ImGuiTreeNodeFlags_DefaultOpen)) {
    ImGui::BeginChild("trace_tail", ImVec2(0, 0), true, ImGuiWindowFlags_HorizontalScrollbar);
    const auto& tail = st.tail;
    // Shows the last 60 lines of those kept: with 200 in the tail, from index 140.
    std::size_t from = tail.size() > 60 ? tail.size() - 60 : 0;
    for (std::size_t i = from; i < tail.size(); ++i) ImGui::TextUnformatted(tail[i].c_str());
    // Follows new lines only when the view is already within 4 pixels of the bottom, so scrolling
    // back to read is not undone.
    if (ImGui::GetScrollY() >= ImGui::GetScrollMaxY() - 4) ImGui::SetScrollHereY(1.0f);
    ImGui::EndChild();
  }
  ImGui::End();
}

/// One frame of the window: events, the game's frame of `dt` (one step when paused), the view
/// from the player's camera or the free one, the HUD and the overlay.
void window_frame(engine::world& w, window_state& st, sdl_session& s, float dt) {
  // The mouse is captured only when the game locks the cursor and the overlay is hidden; with the
  // overlay up the pointer is needed for its buttons.
  const bool relative = w.input().cursor_locked() && !st.overlay;
  if (static_cast<bool>(SDL_GetRelativeMouseMode()) != relative) SDL_SetRelativeMouseMode(relative ? SDL_TRUE : SDL_FALSE);
  poll_events(st, relative);
  if (!find_camera(w)) fly_free_camera(st, dt);
  if (!st.paused || st.step) {
    // A step taken while paused lasts a fixed 1/60 s, however long the pause was.
    w.frame(st.paused ? 1.0f / 60.0f : dt);
    st.step = false;
  }
  auto& view = st.view;
  // Looked up again because the step may have added, removed or switched cameras. If there is
  // none, the view keeps its last position and the free camera flies on from there.
  const engine::game_object* cam_obj = find_camera(w);
  if (cam_obj) {
    view.cam.position = cam_obj->transform().position();
    view.cam.rotation = cam_obj->transform().rotation();
  }
  int ww = 0, wh = 0;
  // Size in pixels, which on a high-density display can differ from the window's own units. At
  // least 1 each way, so a window shrunk to nothing still gives a usable viewport.
  SDL_GL_GetDrawableSize(s.window, &ww, &wh);
  view.width = std::max(1, ww);
  view.height = std::max(1, wh);

  ImGui_ImplOpenGL3_NewFrame();
  ImGui_ImplSDL2_NewFrame();
  ImGui::NewFrame();
  view.draw(w, ImGui::GetBackgroundDrawList());
  if (w.input().cursor_locked()) draw_crosshair(view);
  auto buttons = draw_hud(w, st);
  if (st.overlay) draw_overlay(w, st, cam_obj, buttons);
  ImGui::Render();
  glViewport(0, 0, view.width, view.height);
  glClearColor(0.1f, 0.1f, 0.12f, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
  SDL_GL_SwapWindow(s.window);
}

}  // namespace

// Returns no_display when there is nowhere to show a window, exit_bad_input when the level or
// another input is refused, and exit_ok after a normal quit. Only input_error is turned into a
// result; other exceptions go on to the caller.
int play_window(const play_options& opt, std::ostream& err) {
  if (!display_named()) return no_display;

  // Load first: a bad level is reported without opening anything.
  window_state st;
  // Declared before the world, like st, because the trace sink holds references to both: locals
  // are destroyed in reverse order, so the world goes first.
  std::unique_ptr<output_file> trace_out;
  std::unique_ptr<engine::world> w;
  try {
    if (opt.trace_file) trace_out = open_trace_file(*opt.trace_file);
    w = std::make_unique<engine::world>(full_registry(), opt.seed);
    w->set_log_sink([&err](engine::log_level, std::string_view m) { err << m << '\n'; });
    // Added before the level loads, so events traced during loading reach the file and the tail
    // too. The tail keeps copies of the last 200 lines.
    w->trace().add_sink([&st, &trace_out](std::string_view l) {
      st.tail.emplace_back(l);
      if (st.tail.size() > 200) st.tail.pop_front();
      if (trace_out) trace_out->line(l);
    });
    w->flow().open_settings(opt.settings.value_or(std::string()));
    load_into(*w, opt.level, opt.root.value_or(std::string()));
  } catch (const input_error& e) {
    err << e.what() << '\n';
    // w is still null if opening the trace file was what failed.
    if (w) w->trace().clear_sinks();
    return exit_bad_input;
  }

  sdl_session s;
  if (!s.open("sandbox - " + opt.level)) {
    w->trace().clear_sinks();
    return no_display;
  }
  // A player at a window: link buttons open their address through the desktop opener.
  w->flow().platform().set_headless(false);
  engine::world_driver::set_input_source(*w, &st.input);
  // Read after loading, so the time the level took does not count towards the first frame.
  Uint64 last = SDL_GetPerformanceCounter();
  const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
  while (st.running) {
    Uint64 now = SDL_GetPerformanceCounter();
    // Caps a frame at 0.1 s: after a stall of 2 s the game moves on by 0.1 rather than taking one
    // huge step.
    float dt = std::clamp(static_cast<float>(static_cast<double>(now - last) / freq), 0.0f, 0.1f);
    last = now;
    window_frame(*w, st, s, dt);
  }
  // Takes back the pointer to st.input, then drops the sinks, so the world's teardown neither
  // reads input nor adds to the trace. The explicit reset ends the world while the SDL session is
  // still open.
  engine::world_driver::set_input_source(*w, nullptr);
  w->trace().clear_sinks();
  w.reset();
  return exit_ok;
}

}  // namespace app
