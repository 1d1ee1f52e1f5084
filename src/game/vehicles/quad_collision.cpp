#include "game/vehicles/quad_collision.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

#include "game/subsystem_calls.h"
#include "game/vehicles/controll_8x8.h"
#include "game/vehicles/quad_controll.h"
#include "game/world/destory_simple.h"
#include "game/world/destroy_object.h"
#include "game/world/door.h"
#include "game/world/petrol_can.h"
#include "game/world/recyle_inst.h"
#include "game/world/tags.h"
#include "platform/physics/colliders.h"
#include "platform/physics/rigidbody.h"
#include "platform/runtime/world.h"

namespace game {

using engine::game_object;
using engine::vec3;

namespace {

/// What one row of the contact table sees of the contact.
struct contact {
  const quad_collision& self;
  recyle_inst* pool;  // nullptr: effects are skipped
  vec3 point;         // the first contact point
  vec3 facing;        // the handler's world position, passed as the effect's facing vector
  game_object& object;  // carries the other collider
  game_object& body;    // owns the other collider's rigid body, else the other object
  engine::rigidbody* rigidbody;

  /// A component on the other collider's object, else on the object of its rigid body.
  template <class T>
  T* find() const {
    if (auto* t = object.get_component<T>()) return t;
    return &body != &object ? body.get_component<T>() : nullptr;
  }
  void push(float radius) const {
    if (rigidbody) rigidbody->add_explosion_force(static_cast<float>(self.dmg), point, radius);
  }
  void blood() const { if (pool) pool->blood_particle_new(point, facing); }
  void metall() const { if (pool) pool->metall_particle_new(point, facing); }
  void glass() const { if (pool) pool->glass_particle_new(point, facing); }
  void wood() const { if (pool) pool->wood_particle_new(point, facing); }
  void stone() const { if (pool) pool->stone_particle_new(point, facing); }
};

/// A vehicle's speed value, when the reference names that kind of vehicle.
template <class V>
const V* vehicle_on(const engine::object_ref& r) {
  auto* o = r.get();
  return o ? o->get_component<V>() : nullptr;
}

struct contact_row {
  std::string_view tag;
  void (*act)(const contact&);
};

void run_over(const contact& c, const drive_model* v) {
  if (!v || !(v->current_speeed > static_cast<float>(c.self.which_speed_Collision))) return;
  if (auto* zone = c.object.get_component<bunny_damage_target>()) zone->take_dmg(c.self.run_over_damage(v->current_speeed));
  c.blood();
}

// The contact table, tested in this order against the other collider's tag.
constexpr std::array<contact_row, 11> contact_table{{
    {tags::body, [](const contact& c) {
       run_over(c, vehicle_on<quad_controll>(c.self.my_quad));
       run_over(c, vehicle_on<controll_8x8>(c.self.my_8x8));
     }},
    {tags::petrol, [](const contact& c) {
       c.metall();
       if (auto* can = c.find<petrol_can>()) can->explosion_on();
       c.push(10);
     }},
    {tags::glass, [](const contact& c) {
       c.glass();
       if (auto* p = c.find<destory_simple>()) p->Destroyy();
       c.push(20);
     }},
    {tags::lever, [](const contact& c) {
       if (auto* l = c.find<lever>()) l->Input();
     }},
    {tags::wood_door_glass, [](const contact& c) {
       c.glass();
       if (auto* g = c.find<to_parent_connect>()) g->hitted_glass(c.self.dmg);
     }},
    {tags::wood_door, [](const contact& c) {
       c.wood();
       c.push(10);
       if (auto* d = c.find<destroy_object>()) d->Input_damage(c.self.dmg, false);
     }},
    {tags::metall_door, [](const contact& c) {
       c.metall();
       if (auto* d = c.find<destroy_object>()) d->Input_damage(c.self.dmg, false);
       c.push(10);
     }},
    {tags::metall, [](const contact& c) {
       c.metall();
       c.push(10);
     }},
    {tags::stone, [](const contact& c) { c.stone(); }},
    {tags::dirt, [](const contact& c) { c.wood(); }},
    {tags::wood, [](const contact& c) {
       c.wood();
       if (auto* p = c.find<destory_simple>()) {
         c.push(10);
         p->Receive_DMG(c.self.dmg, false);
       }
     }},
}};

}  // namespace

void quad_collision::start() { recyle_particles_performance = world().find_with_tag(tags::rycle); }

int quad_collision::run_over_damage(float speed) const {
  // Whole tens of the speed value; kept inside the integer range whatever the level data holds.
  const double tens = std::clamp(std::floor(static_cast<double>(speed) / 10), 0.0, 1e9);
  const double d = static_cast<double>(dmg) * tens;
  return static_cast<int>(std::clamp(d, -2147483648.0, 2147483647.0));
}

void quad_collision::on_collision_enter(const engine::collision& col) {
  if (!col.object || col.contacts.empty()) return;
  game_object& other = *col.object;
  game_object& body = col.body_object ? *col.body_object : other;
  const contact c{*this, pool_on(recyle_particles_performance), col.contacts.front().point, transform().position(),
                  other, body, col.rigidbody};
  auto& tr = world().trace();
  if (tr.enabled())
    tr.emit("vehicle", &object(), {{"action", "contact"}, {"other", other.path()}, {"tag", other.tag()}, {"point", c.point}});
  for (const auto& row : contact_table)
    if (other.tag() == row.tag) row.act(c);
}

}  // namespace game
