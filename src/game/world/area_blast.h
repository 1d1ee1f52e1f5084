#pragma once
// The area blast: the one explosion of every explosive projectile (contact grenade, charge, rocket,
// the eight-wheeler's rocket). It asks the physics engine nothing: it walks the blast registry on
// "props_active" and measures straight-line distances, each test strictly less-than. What it does
// to each object it reaches are the shared hit answers (hit_answers.h).
#include "platform/core/math.h"
#include "platform/scene/component.h"
#include "platform/scene/ref.h"

namespace game {

/// The three radii of one projectile kind: doors (registry lists 2 and 3), props and fuel cans
/// (lists 4, 5 and 6), rabbit heads (list 7).
struct blast_radii {
  float door = 0;
  float prop = 0;
  float head = 0;
};

/// The radii of each projectile kind.
namespace blast_rows {
inline constexpr blast_radii grenade_itself{3, 3, 3};
inline constexpr blast_radii blast_set_itself{5, 5, 5};
inline constexpr blast_radii rocket_itself{3, 5, 5};
inline constexpr blast_radii rocket_script{6, 6, 8};
}  // namespace blast_rows

/// What one blast reached, counted for the trace.
struct blast_result {
  int doors = 0;   // registry doors within the door radius
  int props = 0;   // wooden and other props broken or thrown
  int cans = 0;    // fuel cans set off
  int heads = 0;   // rabbit heads hurt
};

/// Strength and radii of the blast's pushes.
inline constexpr float blast_push_strength = 2500;
inline constexpr float blast_push_radius = 4;
inline constexpr float blast_push_radius_other_props = 3;

/// Runs the blast of `projectile` at its own position: doors lose `dmg` strength and are pushed,
/// props in reach break and are pushed (wooden props gain a rigid body when they have none), fuel
/// cans go off, rabbit heads take `dmg`; then a copy of `explosion` (a template, may be empty) is
/// spawned at the position with the projectile's rotation and the projectile's object is destroyed
/// at the end of the frame. `registry` is the object named "props_active" (may be empty: then
/// only the explosion and the removal happen). Writes a `blast` trace event.
blast_result area_blast(engine::component& projectile, int dmg, const engine::object_ref& explosion,
                        const engine::object_ref& registry, blast_radii radii);

}  // namespace game
