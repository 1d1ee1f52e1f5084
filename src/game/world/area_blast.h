#pragma once
// The area blast every explosive projectile runs at its own position: it walks the blast registry
// (it does not ask the physics engine what is near), breaks props, damages doors, sets off fuel cans
// and hurts rabbit heads within three radii, then leaves an explosion copy and removes the projectile.
#include "platform/core/math.h"
#include "platform/scene/ref.h"

namespace engine {
class game_object;
}

namespace game {

class find_destory_able_props;

/// Radii of one projectile kind; every test is distance < radius.
struct blast_radii {
  float door;  // doors (objs_2, objs_3)
  float prop;  // wooden and other props, fuel cans (objs_4, objs_5, objs_6)
  float head;  // rabbit heads (objs_7)
};

/// Runs the blast of `projectile` at its position with its `dmg`: L is the registry (nothing is
/// scanned without one); a copy of `explosion` (when set) appears at the projectile's pose and the
/// projectile is destroyed at the end of the frame.
void area_blast(engine::game_object& projectile, int dmg, const engine::object_ref& explosion,
                find_destory_able_props* registry, blast_radii radii);

/// Strength and radii of the pushes every blast gives.
inline constexpr float blast_push = 2500;
inline constexpr float blast_push_radius = 4;
inline constexpr float blast_push_radius_other = 3;

}  // namespace game
