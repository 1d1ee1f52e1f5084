/*
 * Turns blood into marks and moving pieces through two independent components. One receives
 * particle collision reports, reads the contact points into a reused buffer and asks a shared pool
 * for decals. The other resets a set of existing objects to their spawn point and throws them with
 * random impulses.
 */
#include "game/world/blood_effects.h"

#include "game/world/physics_api.h"
#include "game/world/recyle_inst.h"
#include "game/world/tags.h"
#include "platform/media/particle_system.h"
#include "platform/runtime/world.h"

namespace game {

using engine::vec3;

blood_floor_particle::blood_floor_particle() = default;
blood_floor_particle::~blood_floor_particle() = default;

void blood_floor_particle::start() {
  part = get_component<engine::particle_system>();
  collisionEvents.clear();
  collisionEvents.reserve(16);
  recyle_particles_performance = world().find_with_tag(tags::rycle);
}

// Works by exclusion: an object carrying none of these five tags takes decals, so a newly
// introduced tag is accepted until it is listed here.
bool blood_floor_particle::takes_decals(const engine::game_object& o) {
  for (auto t : {tags::untagged, tags::body, tags::player, tags::blood, tags::eight_wheeler})
    if (o.compare_tag(t)) return false;
  return true;
}

void blood_floor_particle::on_particle_collision(engine::game_object& other) {
  auto* ps = part.get();
  if (!ps) return;
  fetch_particle_collisions(*ps, other, collisionEvents);
  auto* pool = pool_on(recyle_particles_performance);
  if (!pool || !takes_decals(other)) return;
  for (const auto& e : collisionEvents) pool->blood_decal_new(e.intersection, e.normal);
}

void spawn_blood::blood_spawining() {
  auto& rnd = world().random();
  const auto& self = transform();
  for (auto& r : blood_boxes) {
    auto* b = r.get();
    if (!b) continue;
    auto& bt = b->transform();
    // Returning to the parent's origin first lets the same pieces be thrown again without
    // drifting. The jitter of up to 0.05 per axis then keeps them from starting in one spot.
    bt.set_local_position(vec3::zero());
    const float jx = rnd.range(-0.05f, 0.05f);
    const float jy = rnd.range(-0.05f, 0.05f);
    const float jz = rnd.range(-0.05f, 0.05f);
    bt.set_position(bt.position() + vec3{jx, jy, jz});
    auto* rb = b->get_component<engine::rigidbody>();
    // The piece starts at rest: the impulse below alone throws it out of the spawner.
    if (rb) rb->set_velocity(vec3::zero());
    b->set_active(true);
    const float f = rnd.range(0.0f, power);
    const float ax = rnd.range(-angle, angle);
    const float ay = rnd.range(-angle, angle);
    const float az = rnd.range(-angle, angle);
    // The direction is not normalised, so the spread also changes the strength: with ax and ay at
    // 0 and az at 0.5 its length is 1.5, and the impulse is 1.5 times f.
    const vec3 d = self.transform_direction(vec3{ax, ay, 1 + az});
    if (rb) rb->add_force(d * f, engine::force_mode::impulse);
  }
}

}  // namespace game
