/*
 * Puts the public physics interface in front of a backend that each world creates and owns, so the
 * header can leave Bullet types out. Queries, budgets and counts are passed straight on, while the
 * end-of-frame and scene hooks mostly set flags such as dirty and query_sync_due on the backend.
 * The step counter is the one piece of simulation state kept here.
 */
#include "platform/physics/physics_world.h"

#include "platform/physics/backend.h"

namespace engine {

physics_world::physics_world(world_services& w) : world_(w), backend_(std::make_unique<physics_detail::backend>(w)) {}
// Defaulted here rather than in the header because unique_ptr can only delete the backend where
// backend.h makes its type complete.
physics_world::~physics_world() = default;

physics_detail::backend& physics_detail::backend_of(physics_world& p) { return *p.backend_; }

bool physics_world::raycast(vec3 origin, vec3 direction, float max_distance, layer_filter filter, raycast_hit& hit) {
  return backend_->raycast(origin, direction, max_distance, filter, hit);
}

std::vector<raycast_hit> physics_world::raycast_all(vec3 origin, vec3 direction, float max_distance,
                                                    layer_filter filter) {
  return backend_->raycast_all(origin, direction, max_distance, filter);
}

void physics_world::sync() {
  backend_->dirty = true;  // asked for: every collider and body is looked at
  backend_->sync();
}
void physics_world::track(particle_system& ps) { backend_->track(ps); }

int physics_world::pair_budget() const { return backend_->pairs.limit; }
void physics_world::set_pair_budget(int pairs) { backend_->pairs.limit = pairs; }
int physics_world::pair_count() const { return backend_->pair_cache->getNumOverlappingPairs(); }
int physics_world::manifold_count() const { return backend_->dispatcher->getNumManifolds(); }
int physics_world::particle_budget() const { return backend_->particle_budget; }
void physics_world::set_particle_budget(int particles) { backend_->particle_budget = particles; }
std::int64_t physics_world::particle_count() const { return backend_->live_particles(); }

void physics_world::fixed_step(float dt) {
  backend_->step(dt);
  // Counted once the backend has finished, so code that runs inside the first step still reads 0
  // from step_count().
  ++steps_;
}

void physics_world::end_of_frame() { backend_->query_sync_due = true; }

void physics_world::scene_cleared() {
  // The scene's components have gone with their on_disable hooks; drop whatever is left.
  backend_->touching.clear();
  backend_->overlapping.clear();
  backend_->particles.clear();
  // The next scene reports its own.
  backend_->pairs.reached = backend_->pair_budget_reported = false;
  backend_->particle_budget_reached = backend_->particle_budget_reported = false;
  backend_->dirty = true;
}

// Only marks the state stale; unlike sync(), it does not run the backend's sync here.
void physics_world::scene_loaded() { backend_->dirty = true; }

}  // namespace engine
