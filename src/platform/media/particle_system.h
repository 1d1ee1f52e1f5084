#pragma once
// A particle system: play, stop, is playing. While playing it emits simple ballistic particles
// (position and velocity only) from its object along the object's forward axis. With `collision` on,
// each particle that hits a collider ends there and makes one collision event; after the physics
// step, on_particle_collision(other) runs once per hit object on the components of this system's
// object (with the hit object) and on the components of the hit object (with this system's object).
// get_collision_events(other, out) then lists that step's events with `other`.
#include <cstdint>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/random.h"
#include "platform/scene/assets.h"
#include "platform/scene/component.h"

namespace engine {

struct particle_collision_event {
  vec3 intersection;  // world point of the hit
  vec3 normal;        // surface normal there
  vec3 velocity;      // particle velocity at the hit
};

class particle_system;

/// What advances playing particle systems: the physics world, which collides them with its
/// colliders. particle_system::play hands the system over to the world's particle_simulation service.
class particle_simulation {
 public:
  /// Advances the particles of `ps` every fixed step until it stops and its particles are gone.
  virtual void track(particle_system& ps) = 0;

 protected:
  ~particle_simulation() = default;
};

class particle_system : public component {
 public:
  float duration = 1;  // seconds of one cycle
  bool looping = false;
  bool play_on_awake = false;
  // Emission and motion of the simulated particles.
  float emission_rate = 10;     // particles per second while playing
  int burst_count = 0;          // particles emitted at once by play()
  float start_speed = 5;        // metres per second along the emission direction
  float start_lifetime = 1;     // seconds
  float gravity_modifier = 0;   // multiple of the level's gravity
  float spread_angle = 0;       // degrees of the emission cone around forward
  int max_particles = 1000;
  bool collision = false;
  layer_mask collides_with = layer_mask::all();

  void play();
  void stop();
  bool is_playing() const;
  void on_enable() override;
  void on_disable() override;

  /// Fills `out` with this step's collision events with `other` (cleared first); returns their count.
  /// `out` keeps its capacity.
  int get_collision_events(game_object& other, std::vector<particle_collision_event>& out) const;
  /// Particles alive now.
  int particle_count() const { return static_cast<int>(particles_.size()); }

  // --- simulation state (advanced by the physics layer every fixed step) ---
  struct particle {
    vec3 position, velocity;
    float age = 0, lifetime = 1;
  };
  struct hit_record {
    game_object* other = nullptr;
    std::shared_ptr<life_token> other_life;
    particle_collision_event event;
  };
  std::vector<particle> particles_;
  std::vector<hit_record> hits_;  // this step's collision events, in hit order
  float emit_debt_ = 0;           // fractional particles owed by the emission rate
  bool burst_pending_ = false;
  random_source rng_{0x5eed};

 private:
  bool playing_ = false;
  double started_ = 0;
};

}  // namespace engine
