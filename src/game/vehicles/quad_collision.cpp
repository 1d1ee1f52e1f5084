#include "game/vehicles/quad_collision.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

#include "game/subsystem_calls.h"
#include "game/vehicles/controll_8x8.h"
#include "game/vehicles/quad_controll.h"
#include "game/world/hit_answers.h"
#include "game/world/recyle_inst.h"
#include "game/world/tags.h"
#include "platform/physics/colliders.h"
#include "platform/physics/rigidbody.h"
#include "platform/runtime/world.h"

namespace game {

using engine::game_object;
using engine::vec3;

namespace {

using fx = surface_effect;

/// What one row of the contact table sees of the contact.
struct contact {
  const quad_collision& self;
  hit_place at;         // the first contact point; the handler's world position as the facing vector
  game_object& object;  // carries the other collider
  game_object& body;    // owns the other collider's rigid body, else the other object
  engine::rigidbody* rigidbody;

  /// Runs a damage operation on the other collider's object, else on the object of its rigid body.
  template <class Op>
  bool either(Op&& op) const {
    return op(object) || (&body != &object && op(body));
  }
  void push(float radius) const { at.push(rigidbody, static_cast<float>(self.dmg), radius); }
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
  hit_ops::hurt_rabbit(c.object, c.self.run_over_damage(v->current_speeed));
  c.at.effect(fx::blood);
}

// The contact table, tested in this order against the other collider's tag.
constexpr std::array<contact_row, 11> contact_table{{
    {tags::body, [](const contact& c) {
       run_over(c, vehicle_on<quad_controll>(c.self.my_quad));
       run_over(c, vehicle_on<controll_8x8>(c.self.my_8x8));
     }},
    {tags::petrol, [](const contact& c) {
       c.at.effect(fx::metall);
       c.either(hit_ops::set_off_can);
       c.push(10);
     }},
    {tags::glass, [](const contact& c) {
       c.at.effect(fx::glass);
       c.either(hit_ops::break_prop);
       c.push(20);
     }},
    {tags::lever, [](const contact& c) { c.either(hit_ops::throw_lever); }},
    {tags::wood_door_glass, [](const contact& c) {
       c.at.effect(fx::glass);
       c.either([&](game_object& o) { return hit_ops::crack_door_glass(o, c.self.dmg); });
     }},
    {tags::wood_door, [](const contact& c) {
       c.at.effect(fx::wood);
       c.push(10);
       c.either([&](game_object& o) { return hit_ops::damage_door(o, c.self.dmg); });
     }},
    {tags::metall_door, [](const contact& c) {
       c.at.effect(fx::metall);
       c.either([&](game_object& o) { return hit_ops::damage_door(o, c.self.dmg); });
       c.push(10);
     }},
    {tags::metall, [](const contact& c) {
       c.at.effect(fx::metall);
       c.push(10);
     }},
    {tags::stone, [](const contact& c) { c.at.effect(fx::stone); }},
    {tags::dirt, [](const contact& c) { c.at.effect(fx::wood); }},
    {tags::wood, [](const contact& c) {
       c.at.effect(fx::wood);
       if (c.either(hit_ops::is_prop)) {
         c.push(10);
         c.either([&](game_object& o) { return hit_ops::damage_prop(o, c.self.dmg, false); });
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
  const contact c{*this, {pool_on(recyle_particles_performance), col.contacts.front().point, transform().position()},
                  other, body, col.rigidbody};
  auto& tr = world().trace();
  if (tr.enabled())
    tr.emit("vehicle", &object(), {{"action", "contact"}, {"other", other.path()}, {"tag", other.tag()}, {"point", c.at.point}});
  for (const auto& row : contact_table)
    if (other.tag() == row.tag) row.act(c);
}

}  // namespace game
