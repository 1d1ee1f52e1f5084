#include "game/weapons/special/contact_tables.h"
#include "game/weapons/special/launchers.h"
#include "game/weapons/special/melee.h"
#include "game/weapons/special/projectiles.h"
#include "game/weapons/special/throwers.h"
#include "platform/scene/registry.h"
#include "platform/media/animator.h"

namespace game {

namespace {

using engine::field_role;
using engine::type_builder;

/// The fields every special weapon has: player, animator, camera rest positions, and the state
/// the frame step keeps.
template <class T>
void weapon_fields(type_builder<T>& b) {
  b.field("player", &special_weapon::player);
  b.field("ani", &special_weapon::ani);
  b.field("Cam", &special_weapon::Cam);
  b.field("idle_cam", &special_weapon::idle_cam);
  b.field("aim_cam", &special_weapon::aim_cam);
  b.field("run_cam", &special_weapon::run_cam);
  b.field("_3rd_view_cam", &special_weapon::_3rd_view_cam);
  b.field("Shoot_start_point", &special_weapon::Shoot_start_point);
  b.field("Clip_on_point", &special_weapon::Clip_on_point);
  b.field("button_shoot", &special_weapon::button_shoot, field_role::state);
  b.field("button_aim", &special_weapon::button_aim, field_role::state);
  b.field("running", &special_weapon::running, field_role::state);
  b.field("walking", &special_weapon::walking, field_role::state);
  b.field("duck_walk", &special_weapon::duck_walk, field_role::state);
  b.field("cam_toggled", &special_weapon::cam_toggled, field_role::state);
  b.field("_3rd_view", &special_weapon::_3rd_view, field_role::state);
  b.field("in_shoot", &special_weapon::in_shoot, field_role::state);
}

template <class T>
void melee_fields(type_builder<T> b, const char* sound_field) {
  weapon_fields(b);
  b.field(sound_field, &melee_weapon::hit_sound);
  b.field("hit_collider", &melee_weapon::hit_collider);
}

template <class T>
void thrower_fields(type_builder<T>& b) {
  weapon_fields(b);
  b.field("blast_set_sound", &throwing_weapon::blast_set_sound);
  b.field("magazine_current", &game::weapon_magazine::magazine_current);
}

template <class T>
void magazine_fields(type_builder<T>& b) {
  weapon_fields(b);
  b.field("magazine_max", &magazine_weapon::magazine_max);
  b.field("magazine_current", &game::weapon_magazine::magazine_current);
  b.field("stored_bullets", &game::weapon_magazine::stored_bullets);
  b.field("firerate", &magazine_weapon::firerate);
  b.field("full_auto", &magazine_weapon::full_auto);
  b.field("reload_sound", &magazine_weapon::reload_sound);
  b.field("finished_shoot", &magazine_weapon::finished_shoot, field_role::state);
  b.field("in_reload", &magazine_weapon::in_reload, field_role::state);
  b.field("finished_reload_in_reload", &magazine_weapon::finished_reload_in_reload, field_role::state);
  b.field("reload_time", &magazine_weapon::reload_time, field_role::state);
  b.field("reload", &magazine_weapon::reload, field_role::state);
}

template <class T>
void blast_fields_of(type_builder<T>& b) {
  b.field("dmg", &blast_fields::dmg);
  b.field("explosion", &blast_fields::explosion);
  b.field("active_OBJS", &blast_fields::active_OBJS, field_role::state);
}

void register_melee(engine::component_registry& reg) {
  melee_fields(reg.add<axe>("axe"), "axe_hit_sound");
  melee_fields(reg.add<crossbar>("crossbar"), "crowbar_hit_sound");
  reg.add<crowbar_hit>("crowbar_hit")
      .field("dmg", &crowbar_hit::dmg)
      .field("recyle_particles_performance", &crowbar_hit::recyle_particles_performance, field_role::state);
}

void register_throwers(engine::component_registry& reg) {
  auto g = reg.add<grenade>("grenade");
  thrower_fields(g);
  g.field("grenade_to_throw", &grenade::grenade_to_throw).field("grenade_mesh", &grenade::grenade_mesh);
  auto s = reg.add<blast_set>("blast_set");
  thrower_fields(s);
  s.field("blast_package", &blast_set::blast_package)
      .field("blast_set_mesh", &blast_set::blast_set_mesh)
      .field("full_auto", &blast_set::full_auto)
      .field("Throwed_blast_sets", &blast_set::Throwed_blast_sets, field_role::state)
      .field("finished_shoot", &blast_set::finished_shoot, field_role::state);
}

void register_launchers(engine::component_registry& reg) {
  auto gl = reg.add<grenade_launcher>("grenade_launcher");
  magazine_fields(gl);
  gl.field("shoot_origin", &grenade_launcher::shoot_origin)
      .field("muzzle", &grenade_launcher::muzzle)
      .field("_40mm", &grenade_launcher::_40mm)
      .field("shoot_sound", &grenade_launcher::shoot_sound)
      .field("grenade_1_head", &grenade_launcher::grenade_1_head)
      .field("grenade_2_head", &grenade_launcher::grenade_2_head)
      .field("grenade_3_head", &grenade_launcher::grenade_3_head)
      .field("grenade_4_head", &grenade_launcher::grenade_4_head)
      .field("grenade_5_head", &grenade_launcher::grenade_5_head)
      .field("grenade_6_head", &grenade_launcher::grenade_6_head)
      .field("Grenade_launcher_scope_camera", &grenade_launcher::Grenade_launcher_scope_camera)
      .field("Power_bolt", &grenade_launcher::Power_bolt, field_role::state)
      .field("walking_side", &grenade_launcher::walking_side, field_role::state);
  auto rl = reg.add<rocket_launcher>("rocket_launcher");
  magazine_fields(rl);
  rl.field("Shoot_start_point_vector3", &rocket_launcher::Shoot_start_point_vector3)
      .field("rocket", &rocket_launcher::rocket)
      .field("default_rocket", &rocket_launcher::default_rocket);
  auto ft = reg.add<flamethrower>("flamethrower");
  magazine_fields(ft);
  ft.field("Shoot_start_point_vector3", &flamethrower::Shoot_start_point_vector3)
      .field("flame", &flamethrower::flame)
      .field("max_spread", &flamethrower::max_spread)
      .field("flame_sound_source", &flamethrower::flame_sound_source)
      .field("flamethrower_defaul_sound", &flamethrower::flamethrower_defaul_sound)
      .field("Power_bolt", &flamethrower::Power_bolt, field_role::state);
  reg.add<flame_script>("flame_script").field("dmg", &flame_script::dmg);
}

void register_projectiles(engine::component_registry& reg) {
  auto g = reg.add<grenade_itself>("grenade_itself");
  g.field("speed", &grenade_itself::speed).field("fall_rotation", &grenade_itself::fall_rotation);
  blast_fields_of(g);
  auto c = reg.add<blast_set_itself>("blast_set_itself");
  c.field("timer", &blast_set_itself::timer);
  blast_fields_of(c);
  auto r = reg.add<rocket_itself>("rocket_itself");
  r.field("rocket_power", &rocket_itself::rocket_power);
  blast_fields_of(r);
}

}  // namespace

/// Component types of the special weapons.
void register_special_weapons_components(engine::component_registry& reg) {
  register_melee(reg);
  register_throwers(reg);
  register_launchers(reg);
  register_projectiles(reg);
}

}  // namespace game
