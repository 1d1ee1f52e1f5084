#pragma once
// The navigation service of a world: one nav mesh built with Recast from the scene's static
// walkable geometry, and a Detour crowd that moves every enabled nav_mesh_agent along its path.
//
// The mesh is built when a level has loaded (scene_loaded) and on build_now(); it is dropped when the
// scene is cleared. Its sources are the enabled, non-trigger colliders that belong to no rigidbody
// (on their object or an ancestor): box and mesh colliders give their surfaces, where the slope
// allows walking; spheres and capsules give their bounding boxes as obstacles. A nav_mesh_obstacle
// makes its object's colliders (and its descendants') unwalkable and can carve a box out of the mesh.
// The sizes come from world().settings().nav; settings that make no sense leave the world without a
// mesh and are logged.
#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

#include "platform/core/math.h"
#include "platform/scene/world_services.h"

namespace engine {

class nav_mesh_agent;

class nav_world : public world_module {
 public:
  explicit nav_world(world_services& w);
  ~nav_world() override;

  /// Moves the agents (after the frame's update).
  void frame_step(float dt) override;
  /// Builds the mesh from the loaded scene.
  void scene_loaded() override;
  /// Drops the mesh; agents left over wait for the next build.
  void scene_cleared() override;

  /// Rebuilds the mesh from the scene as it stands now (scenes built in code); true when a mesh with
  /// at least one polygon came out. Agents are placed on the new mesh.
  bool build_now();
  /// A build ran since the last scene change (its result may be "no mesh").
  bool built() const;
  bool has_mesh() const;
  /// Walkable polygons of the current mesh (0 without one).
  int polygon_count() const;
  /// Calls `edge(a, b)` for every edge of the mesh's outline (polygon edges with no neighbour).
  void for_each_outline_edge(const std::function<void(vec3 a, vec3 b)>& edge) const;
  /// Nearest point of the mesh to `p` within `half_extents` on each axis; false when there is none.
  bool nearest_point(vec3 p, vec3 half_extents, vec3& out) const;
  /// Enabled agents known to the service (on the mesh or not).
  std::size_t agent_count() const;
  /// Wall time spent building meshes in this world so far (gathering, Recast, Detour, crowd), in
  /// seconds, and the number of builds: the load figures of the benchmarks and the main job.
  double build_seconds() const;
  int build_count() const;

  // --- used by nav_mesh_agent -------------------------------------------------------------------
  void add_agent(nav_mesh_agent& a);
  void remove_agent(nav_mesh_agent& a);
  bool set_destination(nav_mesh_agent& a, vec3 target);
  void reset_path(nav_mesh_agent& a);
  bool warp(nav_mesh_agent& a, vec3 position);
  float remaining_distance(const nav_mesh_agent& a) const;
  void path_ahead(const nav_mesh_agent& a, std::vector<vec3>& out) const;
  vec3 velocity(const nav_mesh_agent& a) const;

 private:
  struct impl;
  world_services& world_;
  std::unique_ptr<impl> impl_;
};

}  // namespace engine
