#pragma once
// The physics pieces the world subsystem uses, and its one way of casting a ray: unlimited length,
// skipping the layers of a game `mask` field.
#include <vector>

#include "platform/physics/colliders.h"
#include "platform/physics/hinge_joint.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/media/particle_system.h"
#include "platform/runtime/world.h"

namespace game {

inline bool cast_ray(engine::world& w, engine::vec3 origin, engine::vec3 direction, engine::layer_mask mask,
                     engine::raycast_hit& hit) {
  return w.physics().raycast(origin, direction, engine::infinite_distance, engine::layer_filter::skip(mask), hit);
}

inline void fetch_particle_collisions(engine::particle_system& ps, engine::game_object& other,
                                      std::vector<engine::particle_collision_event>& out) {
  ps.get_collision_events(other, out);
}

}  // namespace game
