/*
 * Moves the grenade and the rocket along their own forward axis and sets off blasts from trigger
 * contact, a timer or a direct call, handing area_blast the shared fields and a row for the
 * projectile's type.
 */
#include "game/weapons/special/projectiles.h"

#include "game/world/area_blast.h"
#include "game/world/physics_api.h"
#include "game/world/tags.h"
#include "platform/scene/routine.h"
#include "platform/runtime/world.h"

namespace game {

namespace {

constexpr const char* registry_name = "props_active";

bool sets_off(const engine::collider& other) { return !other.object().compare_tag(tags::untagged); }

}  // namespace

void grenade_itself::start() {
  active_OBJS = world().find(registry_name);
  // The nose turns 2 degrees up before the flight bends it down.
  auto e = transform().local_euler_angles();
  e.x -= 2;
  transform().set_local_euler_angles(e);
}

void grenade_itself::update() {
  // Pitch follows distance, not frame count: at speed 20 a 0.05 s frame flies 1 unit, and a
  // fall_rotation of 3 then turns the nose 3 degrees.
  const float step = speed * world().time().delta_time();
  transform().translate(engine::vec3{0, 0, step}, engine::space::self);
  transform().rotate(engine::vec3{fall_rotation * step, 0, 0}, engine::space::self);
}

void grenade_itself::on_trigger_stay(engine::collider& other) {
  if (sets_off(other)) area_blast(*this, dmg, explosion, active_OBJS, blast_rows::grenade_itself);
}

void blast_set_itself::start() {
  active_OBJS = world().find(registry_name);
  // The flag is read just once, here, so setting it later starts no countdown.
  if (timer) start_routine(blow_up_timer());
}

engine::routine blast_set_itself::blow_up_timer() {
  co_await engine::wait_seconds(3);
  blowing_up();
}

void blast_set_itself::blowing_up() { area_blast(*this, dmg, explosion, active_OBJS, blast_rows::blast_set_itself); }

void rocket_itself::start() { active_OBJS = world().find(registry_name); }

void rocket_itself::update() {
  transform().translate(engine::vec3{0, 0, rocket_power * world().time().delta_time()}, engine::space::self);
}

void rocket_itself::on_trigger_enter(engine::collider& other) {
  if (sets_off(other)) area_blast(*this, dmg, explosion, active_OBJS, blast_rows::rocket_itself);
}

}  // namespace game
