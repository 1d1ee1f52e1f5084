#pragma once
// What the program draws of a scene, in world space: one shape per enabled collider of an active
// object, or, for an object without one, per enabled mesh renderer. The top-down picture and the
// window's 3D view both draw from this one walk, so they agree on what a level shows.
#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/core/math.h"

namespace engine {
class world;
class game_object;
}  // namespace engine

namespace app {

struct rgb {
  std::uint8_t r = 0, g = 0, b = 0;
};

/// Colour of a tag: fixed for the common ones, a steady hash colour for the rest.
rgb tag_color(const std::string& tag);

struct scene_shape {
  enum class kind {
    box,      // points[0..7]: corner i at -/+ half size along x (bit 0), y (bit 1), z (bit 2)
    capsule,  // a sphere of `radius` swept `half` each way along `axis` from `centre` (half 0: a sphere)
    flat,     // points[0..count-1]: a flat polygon seen from both sides (planes, mesh triangles)
  };
  kind shape = kind::box;
  std::array<engine::vec3, 8> points{};
  int count = 0;
  engine::vec3 centre{}, axis{0, 1, 0};
  float radius = 0, half = 0;
  rgb color;
  bool trigger = false;  // a trigger collider's volume
  const engine::game_object* object = nullptr;
};

/// Calls `draw` for every shape of the active objects of `w`, parents before children.
void for_each_shape(const engine::world& w, const std::function<void(const scene_shape&)>& draw);

}  // namespace app
