#pragma once
// Position, rotation and scale of an object, local to its parent and in world space.
#include <string_view>

#include "platform/core/math.h"

namespace engine {

class game_object;

enum class space { self, world };

class transform {
 public:
  explicit transform(game_object& owner) : owner_(&owner) {}
  transform(const transform&) = delete;
  transform& operator=(const transform&) = delete;

  game_object& object() const { return *owner_; }
  /// The parent's transform, or nullptr at the root.
  transform* parent() const;

  vec3 local_position() const { return local_position_; }
  quat local_rotation() const { return local_rotation_; }
  vec3 local_scale() const { return local_scale_; }
  vec3 local_euler_angles() const { return local_rotation_.euler_angles(); }
  void set_local_position(vec3 p);
  void set_local_rotation(quat q);
  void set_local_scale(vec3 s);
  void set_local_euler_angles(vec3 e) { set_local_rotation(quat::euler(e)); }

  vec3 position() const;
  quat rotation() const;
  vec3 euler_angles() const { return rotation().euler_angles(); }
  /// Product of the scales down the hierarchy (exact without rotated non-uniform scale).
  vec3 lossy_scale() const;
  void set_position(vec3 p);
  void set_rotation(quat q);
  void set_euler_angles(vec3 e) { set_rotation(quat::euler(e)); }
  void set_position_and_rotation(vec3 p, quat q);

  vec3 forward() const { return rotation() * vec3::forward(); }
  vec3 right() const { return rotation() * vec3::right(); }
  vec3 up() const { return rotation() * vec3::up(); }

  /// Moves by `delta`, in own axes (space::self, no scale) or world axes.
  void translate(vec3 delta, space relative_to = space::self);
  /// Rotates by Euler degrees about own axes (space::self) or world axes.
  void rotate(vec3 euler_deg, space relative_to = space::self);
  /// Rotates `deg` degrees about `axis`, an own axis (space::self) or a world axis.
  void rotate(vec3 axis, float deg, space relative_to = space::self);
  /// Turns so that forward points at `target`.
  void look_at(vec3 target, vec3 world_up = vec3::up());

  vec3 transform_point(vec3 p) const;
  vec3 inverse_transform_point(vec3 p) const;
  vec3 transform_direction(vec3 d) const { return rotation() * d; }
  vec3 inverse_transform_direction(vec3 d) const { return rotation().inverse() * d; }
  vec3 transform_vector(vec3 v) const;

  /// Reparents, keeping the world pose when `keep_world_pose` is set.
  void set_parent(transform* new_parent, bool keep_world_pose = true);
  int child_count() const;
  transform& child(int index) const;
  /// Finds a descendant by a slash-separated path of names ("a/b/c"), inactive ones included.
  transform* find(std::string_view path) const;
  bool is_child_of(const transform& other) const;

  /// Bumped by every change of this transform's local pose; with the parents' counters it tells
  /// whether the world pose moved since the physics layer last looked.
  std::uint64_t version() const { return version_; }
  /// Changes of any transform's local pose so far, all worlds: while it stands still, no world pose
  /// has moved (the physics layer skips its pose checks then).
  static std::uint64_t change_count() { return change_count_; }

 private:
  friend class world;
  void changed();
  game_object* owner_;
  vec3 local_position_{};
  quat local_rotation_{};
  vec3 local_scale_{1, 1, 1};
  std::uint64_t version_ = 0;
  static inline std::uint64_t change_count_ = 0;
};

}  // namespace engine
