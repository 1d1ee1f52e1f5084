#include "game/world/shoot_handle.h"

#include <array>
#include <exception>
#include <string_view>

#include "game/world/hit_answers.h"
#include "game/world/physics_api.h"
#include "game/world/recyle_inst.h"
#include "game/world/tags.h"
#include "platform/runtime/world.h"

namespace game {

using engine::game_object;
using engine::vec3;

namespace {

using fx = surface_effect;

/// What one row of the surface table sees of the shot.
struct shot_hit {
  hit_place at;          // P, facing F = shot start - P
  int dmg;
  game_object& object;   // carries the hit collider
  game_object& body;     // owns the collider's rigid body, else the hit object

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
// Pushes go to the rigid body on the hit object.
constexpr std::array<surface_row, 11> surface_table{{
    {tags::body, {}, [](const shot_hit& h) {
       hit_ops::hurt_rabbit(h.object, h.dmg);
       h.at.effect(fx::blood);
     }},
    {tags::petrol, {}, [](const shot_hit& h) {
       h.at.effect(fx::metall);
       hit_ops::set_off_can(h.object);
     }},
    {tags::glass, {}, [](const shot_hit& h) {
       h.at.effect(fx::glass);
       hit_ops::break_prop(h.object);
       h.at.push(h.object, h.full(), 20);
     }},
    {tags::lever, {}, [](const shot_hit& h) { hit_ops::throw_lever(h.body); }},
    {tags::wood_door_glass, {}, [](const shot_hit& h) {
       h.at.effect(fx::glass);
       hit_ops::crack_door_glass(h.object, h.dmg);
     }},
    {tags::wood_door, {}, [](const shot_hit& h) {
       h.at.effect(fx::wood);
       h.at.push(h.object, h.tenth(), 10);
       hit_ops::damage_door(h.object, h.dmg);
     }},
    {tags::metall_door, {}, [](const shot_hit& h) {
       h.at.effect(fx::metall);
       hit_ops::damage_door(h.body, h.dmg);
       h.at.push(h.object, h.tenth(), 10);
     }},
    {tags::metall, {}, [](const shot_hit& h) {
       h.at.effect(fx::metall);
       h.at.push(h.object, h.tenth(), 10);
     }},
    {tags::stone, tags::untagged, [](const shot_hit& h) { h.at.effect(fx::stone); }},
    {tags::dirt, {}, [](const shot_hit& h) { h.at.effect(fx::dirt); }},
    {tags::wood, {}, [](const shot_hit& h) {
       h.at.effect(fx::wood);
       if (hit_ops::is_prop(h.object)) {
         h.at.push(h.object, h.full(), 10);
         hit_ops::damage_prop(h.object, h.dmg, false);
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
  const shot_hit h{{pool_on(recyle_particles_performance), hit.point, pos - hit.point}, dmg, hit_object, hit_body};
  for (const auto& row : surface_table) {
    const std::string& tag = hit_object.tag();
    if (tag == row.tag || (!row.also.empty() && tag == row.also)) row.act(h);
  }
}

}  // namespace game
