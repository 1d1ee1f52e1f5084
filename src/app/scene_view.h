#pragma once
// The window's 3D view: a simple solid view of what scene_shapes draws (colliders, else mesh
// renderers), coloured by tag and lit from one side, painted back to front on an ImGui draw list,
// with the ground grid, the agents' paths, and the shots, impacts and blasts of view_marks.
#include <array>
#include <initializer_list>
#include <vector>

#include <imgui.h>

#include "app/scene_shapes.h"
#include "app/view_marks.h"
#include "platform/core/math.h"

namespace engine {
class world;
class game_object;
}  // namespace engine

namespace app {

struct camera {
  engine::vec3 position{0, 2, -8};
  engine::quat rotation{};
  float fov_deg = 60;
};

class scene_view {
 public:
  camera cam;
  int width = 1280, height = 720;

  /// Paints the scene seen from `cam` on `dl`: sky, grid, solids, agents' paths.
  void draw(const engine::world& w, ImDrawList* dl);
  /// Paints the marks alive at game time `now` over the scene.
  void draw_marks(const view_marks& marks, double now, ImDrawList* dl);

 private:
  struct face {
    std::array<engine::vec3, 4> p;
    int n = 4;
    ImU32 color = 0;
    float depth = 0;
    std::array<ImVec2, 8> screen{};
    int screen_n = 0;
  };

  engine::vec3 to_cam(engine::vec3 p) const;
  float focal() const;
  ImVec2 to_screen(engine::vec3 in_cam) const;
  void add_face(std::initializer_list<engine::vec3> pts, rgb c, bool two_sided = false, const engine::vec3* inside = nullptr);
  void add_face(const engine::vec3* pts, int count, rgb c, bool two_sided = false, const engine::vec3* inside = nullptr);
  bool project(face& f) const;
  void box(const std::array<engine::vec3, 8>& v, engine::vec3 inside, rgb col);
  void capsule(engine::vec3 centre, engine::vec3 axis, float r, float half, rgb col);
  void shape(const scene_shape& s);
  /// A line in the world, cut at the near plane; false when it is wholly behind the camera.
  bool line3d(ImDrawList* dl, engine::vec3 a, engine::vec3 b, ImU32 col, float thickness = 1.0f) const;
  void draw_grid(ImDrawList* dl) const;
  void draw_paths(const engine::game_object& o, ImDrawList* dl, std::vector<engine::vec3>& ahead) const;

  std::vector<face> faces_;
  const engine::vec3 light_ = engine::vec3{0.4f, 0.8f, -0.45f}.normalized();
};

}  // namespace app
