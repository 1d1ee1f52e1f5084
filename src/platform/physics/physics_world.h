#pragma once
// The physics service of a world: rigid bodies, colliders, joints, character movers, wheels and
// ray casts, simulated by Bullet. Game code reaches it as `world().physics()`; no Bullet type shows here.
//
// Each fixed step: transforms moved by game code since the last step are pushed into the simulation,
// the simulation advances one fixed step, simulated poses are written back to the transforms, and
// then contact and trigger reports are delivered (never from inside the solver).
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "platform/core/math.h"
#include "platform/media/particle_system.h"
#include "platform/scene/assets.h"
#include "platform/scene/world_services.h"

namespace engine {

class collider;
class rigidbody;

class physics_world;

namespace physics_detail {
class backend;
/// The simulation behind a physics world's components: for the physics layer's own sources (and
/// the benchmarks that compare it with bare Bullet).
backend& backend_of(physics_world& p);
}

/// Which layers a query may hit. Each call site says how its mask is meant:
/// `skip(mask)` hits every layer not in the mask (the game's `mask` fields), `only(mask)` hits the
/// layers in the mask, `defaults()` hits every layer but 2 ("Ignore Raycast").
struct layer_filter {
  layer_mask hit = layer_mask::all();

  static constexpr layer_filter skip(layer_mask m) { return {~m}; }
  static constexpr layer_filter only(layer_mask m) { return {m}; }
  static constexpr layer_filter defaults() { return {~layer_mask::of(2)}; }
  static constexpr layer_filter everything() { return {layer_mask::all()}; }
  constexpr bool accepts(int layer) const { return hit.contains(layer); }
};

struct raycast_hit {
  vec3 point;
  vec3 normal;  // surface normal at the hit point, unit length
  float distance = 0;
  engine::collider* collider = nullptr;  // the collider hit
  game_object* object = nullptr;         // the collider's own object
  engine::rigidbody* rigidbody = nullptr;  // the rigidbody the collider belongs to, or null
  /// The object carrying the rigidbody the collider belongs to, else the collider's own object.
  game_object* body_object = nullptr;
};

inline constexpr float infinite_distance = std::numeric_limits<float>::infinity();

class physics_world final : public world_module, public particle_simulation {
 public:
  explicit physics_world(world_services& w);
  ~physics_world() override;

  /// Nearest hit of a ray from `origin` along `direction` (any non-zero length; normalised here)
  /// within `max_distance` (infinity = unlimited). Triggers are hit when the level setting
  /// `rays_hit_triggers` is on. Returns false (and leaves `hit` alone) when nothing is hit or the
  /// input is not finite.
  bool raycast(vec3 origin, vec3 direction, float max_distance, layer_filter filter, raycast_hit& hit);
  bool raycast(vec3 origin, vec3 direction, float max_distance, raycast_hit& hit) {
    return raycast(origin, direction, max_distance, layer_filter::defaults(), hit);
  }
  /// Every collider the ray passes through, nearest first (one hit per collider).
  std::vector<raycast_hit> raycast_all(vec3 origin, vec3 direction, float max_distance, layer_filter filter);

  /// Pushes moved transforms and changed fields into the simulation now (ray casts do this on their own).
  void sync();

  /// Lets the simulation advance the particles of `ps` (particle_system::play calls it).
  void track(particle_system& ps) override;

  /// Number of simulated steps so far (for tests and traces).
  std::uint64_t step_count() const { return steps_; }

  /// Broadphase pairs (colliders whose bounds overlap, each given a narrow phase) the world holds at
  /// most; pairs beyond it do not collide (docs/hardening.md). Tests lower it.
  int pair_budget() const;
  void set_pair_budget(int pairs);
  /// Broadphase pairs and contact manifolds held now.
  int pair_count() const;
  int manifold_count() const;
  /// Particles alive at once over all particle systems, at most; at the budget the systems emit no
  /// more until some of theirs die (docs/hardening.md). Tests lower it.
  int particle_budget() const;
  void set_particle_budget(int particles);
  /// Particles alive now, over all particle systems.
  std::int64_t particle_count() const;

  // world_module hooks
  void fixed_step(float dt) override;
  void end_of_frame() override;
  void scene_cleared() override;
  void scene_loaded() override;

  world_services& owner() const { return world_; }

 private:
  friend physics_detail::backend& physics_detail::backend_of(physics_world& p);
  world_services& world_;
  std::unique_ptr<physics_detail::backend> backend_;
  std::uint64_t steps_ = 0;
};

}  // namespace engine
