#include "game/weapons/special/contact_tables.h"

#include <array>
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

/// What a melee contact row sees: the touched object, the pool, the contact point Q and the
/// striking object's own world position W (the effects' facing vector, as the table has it).
struct melee_contact {
  recyle_inst* pool;
  game_object& object;
  vec3 point;
  vec3 facing;
  int dmg;

  void effect(void (recyle_inst::*play)(vec3, vec3)) const {
    if (pool) (pool->*play)(point, facing);
  }
  /// Explosion-style push of strength `dmg` at Q, on the rigid body on the touched object.
  void push(float radius) const {
    if (auto* rb = object.get_component<engine::rigidbody>())
      rb->add_explosion_force(static_cast<float>(dmg), point, radius);
  }
};

struct melee_row {
  std::string_view tag;
  void (*act)(const melee_contact&);
};

constexpr std::array<melee_row, 11> melee_table{{
    {tags::body, [](const melee_contact& h) {
       if (auto* z = h.object.get_component<bunny_damage_target>()) z->take_dmg(z->is_head_zone() ? h.dmg * 4 : h.dmg);
       h.effect(&recyle_inst::blood_particle_new);
     }},
    {tags::petrol, [](const melee_contact& h) {
       h.effect(&recyle_inst::metall_particle_new);
       if (auto* can = h.object.get_component<petrol_can>()) can->explosion_on();
       h.push(10);
     }},
    {tags::glass, [](const melee_contact& h) {
       h.effect(&recyle_inst::glass_particle_new);
       if (auto* prop = h.object.get_component<destory_simple>()) prop->Destroyy();
       h.push(20);
     }},
    {tags::lever, [](const melee_contact& h) {
       if (auto* l = h.object.get_component<lever>()) l->Input();
     }},
    {tags::wood_door_glass, [](const melee_contact& h) {
       h.effect(&recyle_inst::glass_particle_new);
       if (auto* c = h.object.get_component<to_parent_connect>()) c->hitted_glass(h.dmg);
     }},
    {tags::wood_door, [](const melee_contact& h) {
       h.effect(&recyle_inst::wood_particle_new);
       h.push(10);
       if (auto* d = h.object.get_component<destroy_object>()) d->Input_damage(h.dmg, false);
     }},
    {tags::metall_door, [](const melee_contact& h) {
       h.effect(&recyle_inst::metall_particle_new);
       if (auto* d = h.object.get_component<destroy_object>()) d->Input_damage(h.dmg, false);
       h.push(10);
     }},
    {tags::metall, [](const melee_contact& h) {
       h.effect(&recyle_inst::metall_particle_new);
       h.push(10);
     }},
    {tags::stone, [](const melee_contact& h) { h.effect(&recyle_inst::stone_particle_new); }},
    {tags::dirt, [](const melee_contact& h) { h.effect(&recyle_inst::wood_particle_new); }},
    {tags::wood, [](const melee_contact& h) {
       h.effect(&recyle_inst::wood_particle_new);
       if (auto* prop = h.object.get_component<destory_simple>()) {
         h.push(10);
         prop->Receive_DMG(h.dmg, false);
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

constexpr std::array<flame_row, 7> flame_table{{
    {[](const flame_contact& h) { return tagged(h, tags::body); },
     [](const flame_contact& h) {
       if (auto* z = h.object.get_component<bunny_damage_target>()) {
         z->Burn_me();
         z->take_dmg(flame_rabbit_damage);
       }
     }},
    {[](const flame_contact& h) { return tagged(h, tags::wood) && h.object.get_component<destory_simple>(); },
     [](const flame_contact& h) {
       h.object.get_component<destory_simple>()->Receive_DMG(h.flame.dmg, true);
       h.flame.world().destroy(h.flame.object());
     }},
    {[](const flame_contact& h) { return tagged(h, tags::petrol); },
     [](const flame_contact& h) {
       if (auto* can = h.object.get_component<petrol_can>()) can->explosion_on();
       h.flame.world().destroy(h.flame.object());
     }},
    {[](const flame_contact& h) { return tagged(h, tags::glass) && h.object.get_component<destory_simple>(); },
     [](const flame_contact& h) { h.object.get_component<destory_simple>()->Destroyy(); }},
    {[](const flame_contact& h) { return tagged(h, tags::wood_door); },
     [](const flame_contact& h) {
       if (auto* d = h.object.get_component<destroy_object>()) d->Input_damage(flame_door_damage, false);
     }},
    {[](const flame_contact& h) { return tagged(h, tags::wood_door_glass); },
     [](const flame_contact& h) {
       h.flame.world().log(engine::log_level::info, "hitted wood glass", &h.flame.object());
       if (auto* c = h.object.get_component<to_parent_connect>()) c->hitted_glass(flame_door_glass_damage);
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
  trace_contact(*this, other, dmg);
  const vec3 q = c.contacts.empty() ? transform().position() : c.contacts.front().point;
  const melee_contact h{pool_on(recyle_particles_performance), other, q, transform().position(), dmg};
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
