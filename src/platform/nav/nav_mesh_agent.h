#pragma once
// An object that walks the nav mesh. While enabled (and its object active) the agent belongs to the
// world's crowd: every frame it steers along its path around other agents and writes its object's
// position (on the mesh, raised by base_offset) and turns the object about the world up axis toward
// its motion at angular_speed.
//
// An agent enabled off the mesh logs one warning and stands still until warp() puts it on the mesh or
// the mesh is rebuilt. A destination off the mesh is replaced by the nearest point on it. Moving the
// object's transform from game code teleports the agent there (as warp does).
#include <vector>

#include "platform/core/math.h"
#include "platform/scene/component.h"

namespace engine {

class nav_world;

class nav_mesh_agent : public component {
 public:
  float speed = 3.5f;             // top speed, units per second
  float angular_speed = 120;      // turning rate toward the motion, degrees per second
  float acceleration = 8;         // units per second squared
  float stopping_distance = 0;    // the agent arrives once this close to its destination
  float radius = 0.5f;            // for avoidance
  float height = 2;
  float base_offset = 0;          // height of the object's origin above the mesh
  /// 0-99, lower is more important: less important agents keep farther from others and give way.
  int avoidance_priority = 50;
  /// Holds the agent where it is; the destination is kept and resumed when cleared.
  bool is_stopped = false;

  ~nav_mesh_agent() override;
  void on_enable() override;
  void on_disable() override;

  /// Heads for the point of the mesh nearest `target`; false when no mesh point could be found
  /// (no mesh yet: the target is kept and resolved once the agent is on a mesh).
  bool set_destination(vec3 target);
  /// The destination on the mesh (the requested point until it has been resolved).
  vec3 destination() const { return destination_; }
  bool has_destination() const { return has_destination_; }
  /// Forgets the destination; the agent slows to a halt.
  void reset_path();
  /// Path length left to the destination (0 without one).
  float remaining_distance() const;
  /// The path ahead as the agent steers it, for drawing: the next corners of its path (a few at
  /// most) and then the destination; empty without a destination. Clears `out` first.
  void path_ahead(std::vector<vec3>& out) const;
  /// True once within stopping_distance of the destination (until a new one is set).
  bool arrived() const { return arrived_; }
  vec3 velocity() const;
  bool is_on_nav_mesh() const { return crowd_index_ >= 0; }
  /// Puts the agent at the mesh point nearest `position` (keeping its destination); false when
  /// `position` is off the mesh (the agent then stands still).
  bool warp(vec3 position);

 private:
  friend class nav_world;
  int slot_ = -1;         // index in the service's agent list, -1 when not registered
  int crowd_index_ = -1;  // index in the crowd, -1 when off the mesh
  bool has_destination_ = false;
  bool destination_resolved_ = false;  // destination_ is a mesh point
  bool moving_ = false;                // a move request is active in the crowd
  bool arrived_ = false;
  bool off_mesh_reported_ = false;
  vec3 requested_{};
  vec3 destination_{};
  vec3 written_position_{};  // where the service last put the object, to notice teleports
  nav_world* service_ = nullptr;
};

/// Marks its object's colliders, and those of its descendants, as not walkable (they still block),
/// and carves the box `size` around `center` (local coordinates; a zero size carves nothing) out of
/// the mesh. Read when the mesh is built.
class nav_mesh_obstacle : public component {
 public:
  vec3 size{};
  vec3 center{};
};

/// Sends the nav_mesh_agent on its object to `point` (world space) when it starts: a destination
/// authored in level data.
class nav_walk_to : public component {
 public:
  vec3 point{};
  void start() override;
};

}  // namespace engine
