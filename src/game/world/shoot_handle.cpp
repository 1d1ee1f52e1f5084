#include "game/world/shoot_handle.h"

#include <array>
#include <exception>
#include <string_view>

#include "game/subsystem_calls.h"
#include "game/world/destory_simple.h"
#include "game/world/destroy_object.h"
#include "game/world/door.h"
#include "game/world/petrol_can.h"
#include "game/world/physics_api.h"
#include "game/world/recyle_inst.h"
#include "game/world/tags.h"
#include "platform/runtime/world.h"

namespace game {

using engine::game_object;
using engine::vec3;

namespace {

/// What one row of the surface table sees of the shot.
struct shot_hit {
  recyle_inst* pool;        // nullptr: effects are skipped
  vec3 point;               // P, the hit point
  vec3 facing;              // F = shot start - P
  int dmg;
  game_object& object;      // carries the hit collider
  game_object& body;        // owns the collider's rigid body, else the hit object

  // Effects, each at P facing F.
  void blood() const { if (pool) pool->blood_particle_new(point, facing); }
  void metall() const { if (pool) pool->metall_particle_new(point, facing); }
  void glass() const { if (pool) pool->glass_particle_new(point, facing); }
  void wood() const { if (pool) pool->wood_particle_new(point, facing); }
  void stone() const { if (pool) pool->stone_particle_new(point, facing); }
  void dirt() const { if (pool) pool->dirt_particle_new(point, facing); }

  /// Explosion-style push on the rigid body on the hit object, when it has one.
  void push(float strength, float radius) const {
    if (auto* rb = object.get_component<engine::rigidbody>()) rb->add_explosion_force(strength, point, radius);
  }
  /// dmg / 10 in integer arithmetic (truncated toward zero), as a strength.
  float tenth() const { return static_cast<float>(dmg / 10); }
  float full() const { return static_cast<float>(dmg); }
};

struct surface_row {
  std::string_view tag;
  std::string_view also;  // a second tag answered alike ("" for none)
  void (*act)(const shot_hit&);
};

// The surface table, tested in this order. Each row reads the tag afresh, so a door knocked off its
// hinge by row 6 or 7 (retagged "wood" / "metall") is answered again by row 11 or 8 in the same shot.
constexpr std::array<surface_row, 11> surface_table{{
    {tags::body, {}, [](const shot_hit& h) {
       if (auto* z = h.object.get_component<bunny_damage_target>()) z->take_dmg(h.dmg);
       h.blood();
     }},
    {tags::petrol, {}, [](const shot_hit& h) {
       h.metall();
       if (auto* can = h.object.get_component<petrol_can>()) can->explosion_on();
     }},
    {tags::glass, {}, [](const shot_hit& h) {
       h.glass();
       if (auto* prop = h.object.get_component<destory_simple>()) prop->Destroyy();
       h.push(h.full(), 20);
     }},
    {tags::lever, {}, [](const shot_hit& h) {
       if (auto* l = h.body.get_component<lever>()) l->Input();
     }},
    {tags::wood_door_glass, {}, [](const shot_hit& h) {
       h.glass();
       if (auto* c = h.object.get_component<to_parent_connect>()) c->hitted_glass(h.dmg);
     }},
    {tags::wood_door, {}, [](const shot_hit& h) {
       h.wood();
       h.push(h.tenth(), 10);
       if (auto* d = h.object.get_component<destroy_object>()) d->Input_damage(h.dmg, false);
     }},
    {tags::metall_door, {}, [](const shot_hit& h) {
       h.metall();
       if (auto* d = h.body.get_component<destroy_object>()) d->Input_damage(h.dmg, false);
       h.push(h.tenth(), 10);
     }},
    {tags::metall, {}, [](const shot_hit& h) {
       h.metall();
       h.push(h.tenth(), 10);
     }},
    {tags::stone, tags::untagged, [](const shot_hit& h) { h.stone(); }},
    {tags::dirt, {}, [](const shot_hit& h) { h.dirt(); }},
    {tags::wood, {}, [](const shot_hit& h) {
       h.wood();
       if (auto* prop = h.object.get_component<destory_simple>()) {
         h.push(h.full(), 10);
         prop->Receive_DMG(h.dmg, false);
       }
     }},
}};

}  // namespace

shoot_handle::shoot_handle() { added_shoots.reserve(initial_capacity); }

void shoot_handle::start() { recyle_particles_performance = world().find_with_tag(tags::rycle); }

void shoot_handle::register_shoot(vec3 pos, vec3 rot, int dmg) { added_shoots.push_back({pos, rot, dmg}); }

void shoot_handle::update() {
  // Index walk: a call answered during the pass may register further shots, which then resolve
  // in this pass too; a reference into the list would not survive its growth.
  for (std::size_t i = 0; i < added_shoots.size(); ++i) {
    const add_shoot s = added_shoots[i];
    try {
      shoot(s.pos, s.rot, s.dmg);
    } catch (const std::exception& e) {
      // One broken target must not keep the queue from emptying (or replay shots next frame).
      world().report_exception(*this, "shoot", e.what());
    }
  }
  added_shoots.clear();  // keeps the capacity
}

void shoot_handle::shoot(vec3 pos, vec3 rot, int dmg) {
  auto& w = world();
  auto& tr = w.trace();
  engine::raycast_hit hit;
  if (!cast_ray(w, pos, rot, mask, hit) || !hit.object) {
    if (tr.enabled())
      tr.emit("shot", &object(), {{"start", pos}, {"direction", rot}, {"damage", dmg}, {"hit", nullptr}, {"tag", nullptr}});
    return;
  }
  game_object& hit_object = *hit.object;
  game_object& hit_body = hit.body_object ? *hit.body_object : hit_object;
  if (tr.enabled())
    tr.emit("shot", &object(), {{"start", pos}, {"direction", rot}, {"damage", dmg}, {"hit", hit_object.path()},
                                {"tag", hit_object.tag()}, {"point", hit.point}});
  const shot_hit h{pool_on(recyle_particles_performance), hit.point, pos - hit.point, dmg, hit_object, hit_body};
  for (const auto& row : surface_table) {
    const std::string& tag = hit_object.tag();
    if (tag == row.tag || (!row.also.empty() && tag == row.also)) row.act(h);
  }
}

}  // namespace game
