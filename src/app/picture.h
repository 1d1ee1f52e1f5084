#pragma once
// A top-down picture of a scene: an orthographic view looking down the -Y axis, +X to the right and
// +Z up the image. Colliders (or, without one, mesh renderers) are filled shapes coloured by tag,
// triggers outlined only; the player is a ringed disc with its facing, navigation agents are
// triangles pointing where they face. The view fits everything that is drawn.
#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "app/scene_shapes.h"
#include "app/ui_layout.h"
#include "platform/core/math.h"

namespace engine {
class world;
}

namespace app {

/// A footprint on the ground plane (x, z), with the height of its top for drawing order.
struct footprint {
  std::vector<std::pair<float, float>> points;  // a polygon
  rgb color;
  float top = 0;
  bool outline_only = false;
  std::string tag;
};

/// What a run did in a scene, drawn over it: a title, the player's path, shot lines (with a dot where
/// they hit) and blast circles.
struct picture_overlay {
  std::vector<std::string> title;
  std::vector<std::pair<float, float>> path;  // (x, z), in order
  struct shot {
    float x0, z0, x1, z1;
    bool hit;
  };
  std::vector<shot> shots;
  struct blast {
    float x, z, radius;
  };
  std::vector<blast> blasts;
};

struct picture_scene {
  std::vector<footprint> shapes;
  struct marker {
    float x, z;      // position
    float dx, dz;    // facing on the ground plane
    bool player;
    /// An agent's path ahead on the ground plane (corners, then its destination); empty for the
    /// player and for agents without a destination.
    std::vector<std::pair<float, float>> path;
  };
  std::vector<marker> markers;
  /// The nav mesh's outline, as (x, z) segments.
  std::vector<std::array<std::pair<float, float>, 2>> nav_edges;
  /// Names of the objects that matter (tagged props, doors, levers, bodies, agents), at the centre
  /// of what is drawn of them.
  struct label {
    float x, z;
    std::string text;
  };
  std::vector<label> labels;
  /// The scene's UI on a screen of ui_width x ui_height: drawn as the picture when the scene has
  /// nothing else to show (menus, loading screens), else its texts in a corner box.
  std::vector<ui_item> ui;
  static constexpr float ui_width = 1024, ui_height = 576;
  picture_overlay overlay;
};

/// What the picture of `w` shows.
picture_scene gather_picture(const engine::world& w);
/// An RGB image (3 bytes a pixel, rows top down) of the scene, at most `max_side` pixels a side.
struct image {
  int width = 0, height = 0;
  std::vector<std::uint8_t> pixels;
};
image render_picture(const picture_scene& scene, int max_side = 1024);
/// An image as the bytes of a PNG file (8-bit RGB); throws std::runtime_error when it has no pixels.
std::string encode_png(const image& img);
/// Writes an image as a PNG; throws std::runtime_error when the file cannot be written.
void write_png(const image& img, const std::filesystem::path& file);
/// Gathers, renders and writes a PNG; throws std::runtime_error when the file cannot be written.
void write_picture(const engine::world& w, const std::filesystem::path& file);

}  // namespace app
