#pragma once
// What a melee hit collider and a flame do to what they touch: one table each, by the tag of the
// touched collider, tested in order (a door knocked off its hinge is retagged and answered again
// by a later row of the same contact).
#include "platform/scene/component.h"
#include "platform/scene/ref.h"

namespace engine {
struct collision;
}

namespace game {

/// The striking collider of a melee weapon, active only in a swing's hit window. Answers every
/// collision contact by the touched collider's tag.
class crowbar_hit : public engine::component {
 public:
  int dmg = 0;
  engine::object_ref recyle_particles_performance;  // the effect pool (tag "rycle"), found at start

  void start() override;
  void on_collision_enter(const engine::collision& c) override;
};

/// A flame ball: sets rabbits burning, wooden props burning, fuel cans off, breaks glass, weakens
/// wooden doors and their glass, and sticks (turns kinematic) on anything not tagged "fireball".
class flame_script : public engine::component {
 public:
  int dmg = 0;  // the damage a flame does to a wooden prop

  void on_collision_enter(const engine::collision& c) override;
};

/// Fixed amounts of the flame table.
inline constexpr int flame_rabbit_damage = 100;
inline constexpr int flame_door_damage = 300;
inline constexpr int flame_door_glass_damage = 700;

}  // namespace game
