/*
 * Turns a hit into its consequences: effects and pushes at the hit place, and damage calls on
 * whichever component of the struck object takes them. The operations that act on an object share
 * one lookup helper, so an object lacking the component is left untouched and the caller learns it
 * from the false result. None of them checks tags or distance; callers choose the objects first.
 */
#include "game/world/hit_answers.h"

#include "game/subsystem_calls.h"
#include "game/world/destory_simple.h"
#include "game/world/destroy_object.h"
#include "game/world/door.h"
#include "game/world/petrol_can.h"
#include "game/world/recyle_inst.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene/game_object.h"

namespace game {

void hit_place::effect(surface_effect kind) const {
  if (!pool) return;
  switch (kind) {
    case surface_effect::blood: pool->blood_particle_new(point, facing); break;
    case surface_effect::metall: pool->metall_particle_new(point, facing); break;
    case surface_effect::glass: pool->glass_particle_new(point, facing); break;
    case surface_effect::wood: pool->wood_particle_new(point, facing); break;
    case surface_effect::stone: pool->stone_particle_new(point, facing); break;
    case surface_effect::dirt: pool->dirt_particle_new(point, facing); break;
  }
}

void hit_place::push(engine::rigidbody* body, float strength, float radius) const {
  // Only the point is read from the place, so one with no pool and a zero facing, as area_blast
  // builds, still pushes.
  if (body) body->add_explosion_force(strength, point, radius);
}

void hit_place::push(engine::game_object& o, float strength, float radius) const {
  // An object without a rigid body yields null here, which the other overload ignores.
  push(o.get_component<engine::rigidbody>(), strength, radius);
}

namespace hit_ops {

namespace {
/// Runs `act` on the component T of `o`; tells whether there was one.
template <class T, class F>
bool on(engine::game_object& o, F&& act) {
  // T may be an interface: asking for lever_target is how throw_lever reaches a lever.
  auto* t = o.get_component<T>();
  if (t) act(*t);
  // True means the component was found, not that anything changed: damage_prop with 0 damage still
  // returns true on a prop.
  return t != nullptr;
}
}  // namespace

bool hurt_rabbit(engine::game_object& o, int dmg) {
  return on<bunny_damage_target>(o, [&](bunny_damage_target& z) { z.take_dmg(dmg); });
}
bool burn_rabbit(engine::game_object& o, int dmg) {
  return on<bunny_damage_target>(o, [&](bunny_damage_target& z) {
    z.Burn_me();
    z.take_dmg(dmg);
  });
}
bool set_off_can(engine::game_object& o) { return on<petrol_can>(o, [](petrol_can& c) { c.explosion_on(); }); }
bool break_prop(engine::game_object& o) { return on<destory_simple>(o, [](destory_simple& p) { p.Destroyy(); }); }
bool is_prop(const engine::game_object& o) { return o.get_component<destory_simple>() != nullptr; }
bool damage_prop(engine::game_object& o, int dmg, bool fire) {
  return on<destory_simple>(o, [&](destory_simple& p) { p.Receive_DMG(dmg, fire); });
}
bool throw_lever(engine::game_object& o) { return on<lever_target>(o, [](lever_target& l) { l.Input(); }); }
bool crack_door_glass(engine::game_object& o, int dmg) {
  return on<to_parent_connect>(o, [&](to_parent_connect& g) { g.hitted_glass(dmg); });
}
bool damage_door(engine::game_object& o, int dmg) {
  // The false picks the door's leaf; hits on its glass go through crack_door_glass instead.
  return on<destroy_object>(o, [&](destroy_object& d) { d.Input_damage(dmg, false); });
}

}  // namespace hit_ops
}  // namespace game
