#pragma once
// Blood beyond the pooled particles: decals where blood particles land, and thrown blood pieces.
#include <vector>

#include "platform/scene/component.h"
#include "platform/scene/ref.h"

namespace engine {
class particle_system;
struct particle_collision_event;
}  // namespace engine

namespace game {

/// On a particle system whose particles report collisions: a pooled decal at each hit on a
/// tagged world surface.
class blood_floor_particle : public engine::component {
 public:
  engine::ref<engine::particle_system> part;
  /// Refilled on every collision report; keeps its capacity.
  std::vector<engine::particle_collision_event> collisionEvents;
  engine::object_ref recyle_particles_performance;

  blood_floor_particle();
  ~blood_floor_particle() override;
  void start() override;
  void on_particle_collision(engine::game_object& other) override;

  /// Tags that never take blood decals.
  static bool takes_decals(const engine::game_object& o);
};

/// Throws its blood pieces (children with rigid bodies) out along its forward axis. Bound by the
/// level data (for example to an animation event); nothing in the game calls it.
class spawn_blood : public engine::component {
 public:
  std::vector<engine::object_ref> blood_boxes;
  /// Spread of the throw direction, in local units added to the forward axis.
  float angle = 0;
  /// Upper bound of the impulse strength.
  float power = 0;

  void blood_spawining();
};

}  // namespace game
