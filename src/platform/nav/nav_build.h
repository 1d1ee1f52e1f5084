#pragma once
// Internal to the nav layer (included by its .cpp files only): the geometry a nav mesh is built
// from, how it is gathered from the scene and how Recast turns it into a Detour mesh.
#include <string>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/level_settings.h"

class dtNavMesh;
struct dtObstacleAvoidanceParams;

namespace engine {

class world_services;
class transform;

namespace nav_detail {

/// A convex footprint (x, z) with a height range, carved out of the mesh.
struct carve_volume {
  std::vector<float> verts;  // x, y, z per corner (y unused)
  float ymin = 0, ymax = 0;
};

/// Where some of the geometry came from, for messages: "strip box_collider" and its x-z extent.
struct geometry_source {
  std::string name;
  float min_x = 0, max_x = 0, min_z = 0, max_z = 0;
};

struct geometry {
  std::vector<geometry_source> sources;
  std::vector<float> verts;           // x, y, z
  std::vector<int> tris;              // three vertex indices each
  std::vector<unsigned char> walkable;  // per triangle: may be walked on (slope permitting)
  std::vector<carve_volume> volumes;

  std::size_t triangle_count() const { return walkable.size(); }
  /// Adds a triangle in world space; skips it when a corner is not finite or it has no area.
  void add_triangle(vec3 a, vec3 b, vec3 c, bool walk);
  /// Adds the closed box `size` around `center` in `t`'s local space.
  void add_box(const transform& t, vec3 center, vec3 size, bool walk);
  /// Carves the box `size` around `center` in `t`'s local space (its footprint's convex hull).
  void add_carve_box(const transform& t, vec3 center, vec3 size);
};

/// Static walkable geometry of the scene's active objects.
geometry gather(world_services& w);

/// Checks the settings; an empty string when they can be built with, else what is wrong.
std::string check_settings(const nav_settings& s);

/// The longest side of the build's grid, in cells: the cost of tracing region outlines grows with
/// the square of their length (a 30 x 65536 m box took a minute), so a longer grid is refused.
inline constexpr int max_grid_side = 8192;

/// Builds a single-tile Detour mesh; nullptr when the geometry gives no walkable polygon or the
/// build fails (`error` says why; empty when there simply was nothing to walk on). The last few
/// meshes built in the process are kept with their whole input (geometry and settings): an input
/// met again, byte for byte, takes a copy of its mesh instead of a new build.
dtNavMesh* build_mesh(const geometry& g, const nav_settings& s, std::string& error, std::string& note);
/// Forgets the meshes kept for reuse: the next build of every input runs Recast (the benchmarks'
/// cold loads).
void forget_built_meshes();

/// The crowd's avoidance configuration `type` (0 = the most important agents).
dtObstacleAvoidanceParams avoidance_params(int type);

}  // namespace nav_detail
}  // namespace engine
