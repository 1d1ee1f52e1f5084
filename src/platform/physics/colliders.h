#pragma once
// Collision shapes. A collider belongs to the nearest rigidbody on its object or an ancestor (the
// body's compound shape); without one it is static level geometry. Switching a collider off (its
// enabled flag, its object's activity or destroying it) removes it from the simulation.
//
// Reports, delivered after each physics step to the components on the collider's own object and,
// for a collider of a compound body, on the rigidbody's object:
// - on_collision_enter(collision) once when two non-trigger colliders start touching, where at least
//   one side has a non-kinematic rigidbody; contacts hold the touching points, first point first.
// - on_trigger_enter(other) on the first step two colliders overlap, one of them a trigger, with a
//   rigidbody on at least one side; on_trigger_stay(other) on every step of the overlap, the first
//   included (after enter).
#include <string>
#include <vector>

#include "platform/core/math.h"
#include "platform/scene/component.h"

namespace engine {

class rigidbody;

namespace physics_detail {
class backend;
struct collider_slot;
}

struct contact_point {
  vec3 point;   // world position
  vec3 normal;  // unit, pointing from the other collider toward the receiving one
  float separation = 0;  // negative while penetrating
};

/// What a collider is told about the other side of a new contact.
struct collision {
  engine::collider* collider = nullptr;   // the other collider
  game_object* object = nullptr;          // the other collider's object
  engine::rigidbody* rigidbody = nullptr;  // the other collider's rigidbody, or null
  /// The object carrying the other side's rigidbody, else the other collider's object.
  game_object* body_object = nullptr;
  std::vector<contact_point> contacts;
  /// Velocity of the other side relative to the receiving side at the first contact.
  vec3 relative_velocity;
};

enum class collider_kind { box, sphere, capsule, mesh, character };

class collider : public component {
 public:
  bool is_trigger = false;

  /// The rigidbody this collider belongs to: the first active rigidbody on its object or an ancestor.
  rigidbody* attached_rigidbody() const;
  virtual collider_kind kind() const = 0;

  void on_enable() override;
  void on_disable() override;

 private:
  friend class physics_detail::backend;
  physics_detail::collider_slot* slot_ = nullptr;  // the simulation's record of this collider
};

class box_collider : public collider {
 public:
  vec3 size{1, 1, 1};  // full edge lengths, local axes
  vec3 center{};       // local offset
  collider_kind kind() const override { return collider_kind::box; }
};

class sphere_collider : public collider {
 public:
  float radius = 0.5f;
  vec3 center{};
  collider_kind kind() const override { return collider_kind::sphere; }
};

class capsule_collider : public collider {
 public:
  float radius = 0.5f;
  float height = 2;   // end to end, including both caps; at least 2 * radius
  int direction = 1;  // axis: 0 = x, 1 = y, 2 = z
  vec3 center{};
  collider_kind kind() const override { return collider_kind::capsule; }
};

/// Static triangle geometry for levels. `shape` picks the source of the triangles:
/// "box" (a closed box of `size`), "plane" (a flat quad of size.x by size.z facing +y) or
/// "triangles" (`vertices` in local coordinates and `indices`, three per triangle).
/// On a non-kinematic rigidbody it is ignored (a warning is logged).
class mesh_collider : public collider {
 public:
  std::string shape = "box";
  vec3 size{1, 1, 1};
  vec3 center{};
  std::vector<vec3> vertices;
  std::vector<int> indices;
  collider_kind kind() const override { return collider_kind::mesh; }
};

}  // namespace engine
