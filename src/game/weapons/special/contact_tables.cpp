/*
 * Answers the collisions of a melee collider and of a flame by walking constant tables of plain
 * functions. Each handler drops a contact that has no object, traces it, packs what the rows need
 * into a small struct and then runs every row whose test holds. The walk does not stop at the
 * first match, and each test reads the object as the rows above have left it, so row order is part
 * of the behaviour. The melee rows draw on an effect pool that is looked up once at start.
 */
#include "game/weapons/special/contact_tables.h"

#include <array>
#include <string_view>

#include "game/subsystem_calls.h"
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

/// What a melee contact row sees: the touched object, the contact point Q with the striking
/// object's own world position W as the effects' facing vector (as the table has it), the damage.
struct melee_contact {
  hit_place at;
  game_object& object;
  int dmg;

  /// Explosion-style push of strength `dmg` at Q, on the rigid body on the touched object.
  void push(float radius) const { at.push(object, static_cast<float>(dmg), radius); }
};

struct melee_row {
  std::string_view tag;
  void (*act)(const melee_contact&);
};

// A tag changed by one row can match the rows below it but not those above, so a row that is to
// answer a retagged object must stay below the row that retags it.
constexpr std::array<melee_row, 11> melee_table{{
    {tags::body, [](const melee_contact& h) {
       // A head zone takes four times the damage: with dmg 25 it gets 100, another zone 25.
       if (auto* z = h.object.get_component<bunny_damage_target>()) z->take_dmg(z->is_head_zone() ? h.dmg * 4 : h.dmg);
       h.at.effect(fx::blood);
     }},
    {tags::petrol, [](const melee_contact& h) {
       h.at.effect(fx::metall);
       hit_ops::set_off_can(h.object);
       h.push(10);
     }},
    {tags::glass, [](const melee_contact& h) {
       h.at.effect(fx::glass);
       hit_ops::break_prop(h.object);
       h.push(20);
     }},
    {tags::lever, [](const melee_contact& h) { hit_ops::throw_lever(h.object); }},
    {tags::wood_door_glass, [](const melee_contact& h) {
       h.at.effect(fx::glass);
       hit_ops::crack_door_glass(h.object, h.dmg);
     }},
    {tags::wood_door, [](const melee_contact& h) {
       h.at.effect(fx::wood);
       // The push comes before the damage here and after it in the metal door row, so this one
       // meets the door as it was before the hit.
       h.push(10);
       hit_ops::damage_door(h.object, h.dmg);
     }},
    {tags::metall_door, [](const melee_contact& h) {
       h.at.effect(fx::metall);
       hit_ops::damage_door(h.object, h.dmg);
       h.push(10);
     }},
    {tags::metall, [](const melee_contact& h) {
       h.at.effect(fx::metall);
       h.push(10);
     }},
    {tags::stone, [](const melee_contact& h) { h.at.effect(fx::stone); }},
    {tags::dirt, [](const melee_contact& h) { h.at.effect(fx::wood); }},
    {tags::wood, [](const melee_contact& h) {
       h.at.effect(fx::wood);
       // Whatever carries this tag gets the wood effect, but an object that is not a prop is
       // neither pushed nor damaged.
       if (hit_ops::is_prop(h.object)) {
         h.push(10);
         hit_ops::damage_prop(h.object, h.dmg, false);
       }
     }},
}};

/// What a flame contact row sees.
struct flame_contact {
  flame_script& flame;
  game_object& object;
};

struct flame_row {
  bool (*applies)(const flame_contact&);
  void (*act)(const flame_contact&);
};

bool tagged(const flame_contact& h, std::string_view t) { return h.object.compare_tag(t); }

// Rows hold a test instead of a bare tag, since some need a prop check and the last one is a
// negation. That last row matches alongside the others: a flame touching a body both burns it and
// turns kinematic.
constexpr std::array<flame_row, 7> flame_table{{
    {[](const flame_contact& h) { return tagged(h, tags::body); },
     [](const flame_contact& h) { hit_ops::burn_rabbit(h.object, flame_rabbit_damage); }},
    {[](const flame_contact& h) { return tagged(h, tags::wood) && hit_ops::is_prop(h.object); },
     [](const flame_contact& h) {
       hit_ops::damage_prop(h.object, h.flame.dmg, true);
       // The flame is used up by the prop, yet the last row still runs on it in this same contact.
       h.flame.world().destroy(h.flame.object());
     }},
    {[](const flame_contact& h) { return tagged(h, tags::petrol); },
     [](const flame_contact& h) {
       hit_ops::set_off_can(h.object);
       h.flame.world().destroy(h.flame.object());
     }},
    {[](const flame_contact& h) { return tagged(h, tags::glass) && hit_ops::is_prop(h.object); },
     [](const flame_contact& h) { hit_ops::break_prop(h.object); }},
    {[](const flame_contact& h) { return tagged(h, tags::wood_door); },
     [](const flame_contact& h) { hit_ops::damage_door(h.object, flame_door_damage); }},
    {[](const flame_contact& h) { return tagged(h, tags::wood_door_glass); },
     [](const flame_contact& h) {
       h.flame.world().log(engine::log_level::info, "hitted wood glass", &h.flame.object());
       hit_ops::crack_door_glass(h.object, flame_door_glass_damage);
     }},
    {[](const flame_contact& h) { return !tagged(h, tags::fireball); },
     [](const flame_contact& h) {
       if (auto* rb = h.flame.get_component<engine::rigidbody>()) rb->is_kinematic = true;
     }},
}};

void trace_contact(engine::component& by, const game_object& hit, int dmg) {
  auto& tr = by.world().trace();
  if (tr.enabled())
    tr.emit("contact", &by.object(), {{"by", by.type_name()}, {"hit", hit.path()}, {"tag", hit.tag()}, {"damage", dmg}});
}

}  // namespace

void crowbar_hit::start() { recyle_particles_performance = world().find_with_tag(tags::rycle); }

void crowbar_hit::on_collision_enter(const engine::collision& c) {
  if (!c.object) return;
  game_object& other = *c.object;
  // Traced before the table runs, so the logged tag is the one the object had on touch.
  trace_contact(*this, other, dmg);
  // Without contact points the collider's own position stands in, which makes the effect point and
  // the facing position the same.
  const vec3 q = c.contacts.empty() ? transform().position() : c.contacts.front().point;
  const melee_contact h{{pool_on(recyle_particles_performance), q, transform().position()}, other, dmg};
  for (const auto& row : melee_table)
    if (other.compare_tag(row.tag)) row.act(h);
}

void flame_script::on_collision_enter(const engine::collision& c) {
  if (!c.object) return;
  trace_contact(*this, *c.object, dmg);
  const flame_contact h{*this, *c.object};
  for (const auto& row : flame_table)
    if (row.applies(h)) row.act(h);
}

}  // namespace game
