/*
 * Describes the special weapons and their projectiles to the component registry: each type's name,
 * its fields, a text for each field, and a mark on those that are run-time state. Helper templates
 * add the fields a family shares, through pointers to base-class members, and the register
 * functions then add what is particular to one type. Fields without the state mark are the
 * authored ones, some of them only as starting values that play then changes. The one function
 * outside the anonymous namespace runs the four groups in turn.
 */
#include <string>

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
/// the frame step keeps. `start_point` says what the weapon's Shoot_start_point is.
template <class T>
void weapon_fields(type_builder<T>& b, const char* start_point) {
  // T has to derive from special_weapon, since each pointer in this helper names one of its
  // members.
  b.field("player", &special_weapon::player,
          "the player object (carries vandrel_fps_controller); its movement flags are mirrored every frame");
  b.field("ani", &special_weapon::ani, "the arms-and-weapon animator");
  b.field("Cam", &special_weapon::Cam, "the view camera node, eased between the *_cam positions");
  b.field("idle_cam", &special_weapon::idle_cam, "local position of Cam when not aiming");
  b.field("aim_cam", &special_weapon::aim_cam, "local position of Cam while aiming (\"Fire2\" held)");
  b.field("run_cam", &special_weapon::run_cam, "local position of Cam while running");
  b.field("_3rd_view_cam", &special_weapon::_3rd_view_cam, "local position of Cam in third-person view");
  // The text comes from the caller because the same member serves different ends: a swing sound's
  // place, a throw's direction or a launcher's muzzle.
  b.field("Shoot_start_point", &special_weapon::Shoot_start_point, start_point);
  b.field("Clip_on_point", &special_weapon::Clip_on_point,
          "sound object template (carries an audio_source); one copy per sound played");
  // In the melee and thrown weapons, Input_Status and copy_player_flags overwrite the buttons, the
  // player's flags and the view flag on every tick, so an authored value would not last past the
  // first one. That is why they carry the state role.
  b.field("button_shoot", &special_weapon::button_shoot, "\"Fire1\" held this frame", field_role::state);
  b.field("button_aim", &special_weapon::button_aim, "\"Fire2\" held this frame", field_role::state);
  b.field("running", &special_weapon::running, "copy of the player's running, taken every frame", field_role::state);
  b.field("walking", &special_weapon::walking, "copy of the player's walking, taken every frame", field_role::state);
  b.field("duck_walk", &special_weapon::duck_walk, "copy of the player's duck_walk, taken every frame",
          field_role::state);
  b.field("cam_toggled", &special_weapon::cam_toggled, "copy of the player's view toggle", field_role::state);
  b.field("_3rd_view", &special_weapon::_3rd_view, "third-person view is on: Cam eases to _3rd_view_cam",
          field_role::state);
  b.field("in_shoot", &special_weapon::in_shoot, "a swing, throw or shot routine is under way", field_role::state);
}

// The builder is taken by value so that register_melee can pass the result of reg.add straight in.
// The other helpers take a non-const reference, which needs a named builder, and their callers go
// on adding fields to it afterwards.
template <class T>
void melee_fields(type_builder<T> b, const char* sound_field) {
  weapon_fields(b, "where the swing sound is placed");
  // One C++ member appears under a different field name for each weapon: hit_sound is
  // axe_hit_sound on the axe and crowbar_hit_sound on the crowbar. Code uses the member; authored
  // data uses the field name.
  b.field(sound_field, &melee_weapon::hit_sound, "the swing sound");
  b.field("hit_collider", &melee_weapon::hit_collider,
          "the striking collider (carries crowbar_hit); active only during each swing's hit window");
}

template <class T>
void thrower_fields(type_builder<T>& b, const char* thrown) {
  weapon_fields(b, "where the throw leaves the hand; its forward axis is the throw direction");
  b.field("blast_set_sound", &throwing_weapon::blast_set_sound, "throw sound");
  // The std::string is needed because two C strings cannot be joined with +. With "charges" the
  // text reads "charges left (starting count); one taken per throw". No reserve is listed for
  // throwers, as their routines draw on this count alone.
  b.field("magazine_current", &game::weapon_magazine::magazine_current,
          std::string(thrown) + " left (starting count); one taken per throw");
}

/// `unit` names what the magazine holds ("rounds", "fuel units").
template <class T>
void magazine_fields(type_builder<T>& b, const char* start_point, const std::string& unit) {
  weapon_fields(b, start_point);
  // The unit is spliced into three texts, so it must read well at the end and at the start of a
  // phrase: "rockets" gives "magazine capacity, rockets" and "rockets in the magazine (starting
  // value)".
  b.field("magazine_max", &magazine_weapon::magazine_max, "magazine capacity, " + unit);
  // The count and the reserve are members of weapon_magazine, the second base of magazine_weapon
  // beside special_weapon, hence the different class in these two pointers.
  b.field("magazine_current", &game::weapon_magazine::magazine_current, unit + " in the magazine (starting value)");
  b.field("stored_bullets", &game::weapon_magazine::stored_bullets,
          unit + " in reserve, drawn by a reload (starting value)");
  b.field("firerate", &magazine_weapon::firerate, "seconds between automatic shots");
  b.field("full_auto", &magazine_weapon::full_auto, "true: keeps firing while \"Fire1\" is held");
  b.field("reload_sound", &magazine_weapon::reload_sound, "reload sound");
  b.field("finished_shoot", &magazine_weapon::finished_shoot, "the last fire routine has finished its trigger pull",
          field_role::state);
  b.field("in_reload", &magazine_weapon::in_reload, "a reload routine is running; blocks the trigger",
          field_role::state);
  b.field("finished_reload_in_reload", &magazine_weapon::finished_reload_in_reload,
          "the rounds of the current reload have been moved", field_role::state);
  b.field("reload_time", &magazine_weapon::reload_time, "seconds the current reload takes", field_role::state);
  b.field("reload", &magazine_weapon::reload, "copy of the player's reload request (R held)", field_role::state);
}

/// The area blast's fields, shared by every explosive projectile.
template <class T>
void blast_fields_of(type_builder<T>& b) {
  // blast_fields is a plain struct that the projectiles inherit beside engine::component. It is
  // not a component and has no entry of its own, so each projectile type lists these fields
  // itself.
  b.field("dmg", &blast_fields::dmg,
          "blast damage: doors in reach lose it, rabbit heads in reach take it (props in reach break whatever it is)");
  b.field("explosion", &blast_fields::explosion, "explosion effect template, spawned where the blast goes off");
  // This is state because start() overwrites it with the result of a lookup by name, whatever it
  // held before.
  b.field("active_OBJS", &blast_fields::active_OBJS,
          "the prop registry object \"props_active\", found when the projectile starts", field_role::state);
}

void register_melee(engine::component_registry& reg) {
  melee_fields(reg.add<axe>("axe"), "axe_hit_sound");
  // The component name "crossbar" and the animator parameter "crowbar" in the class's swing row
  // are separate strings. Changing one does not change the other.
  melee_fields(reg.add<crossbar>("crossbar"), "crowbar_hit_sound");
  // This component belongs on the hit collider's object rather than on the weapon, so it has its
  // own entry and takes none of the weapon fields.
  reg.add<crowbar_hit>("crowbar_hit")
      .field("dmg", &crowbar_hit::dmg,
             "damage per contact (4x on a rabbit's head), also the strength of the push it gives")
      .field("recyle_particles_performance", &crowbar_hit::recyle_particles_performance,
             "the impact effect pool (tagged \"rycle\"), found when the component starts", field_role::state);
}

void register_throwers(engine::component_registry& reg) {
  // The builder needs a name here because thrower_fields binds a non-const reference to it, and
  // the grenade's own fields are added through it afterwards.
  auto g = reg.add<grenade>("grenade");
  thrower_fields(g, "grenades");
  g.field("grenade_to_throw", &grenade::grenade_to_throw, "the thrown grenade template; has a rigid body")
      .field("grenade_mesh", &grenade::grenade_mesh,
             "the grenade held in the hand; its renderer is off while none is held");
  auto s = reg.add<blast_set>("blast_set");
  thrower_fields(s, "charges");
  // The tick that detonates charges looks for blast_set_itself on each thrown copy and passes over
  // a copy without one, so a template lacking it could be thrown but not set off by "Fire2".
  s.field("blast_package", &blast_set::blast_package,
          "the thrown charge template; has a rigid body and a blast_set_itself")
      .field("blast_set_mesh", &blast_set::blast_set_mesh, "the charge shown in the hand")
      .field("full_auto", &blast_set::full_auto, "false (the usual): a throw ends by marking itself finished")
      .field("Throwed_blast_sets", &blast_set::Throwed_blast_sets,
             "every charge thrown so far; \"Fire2\" sets them all off (gone ones are skipped)", field_role::state)
      .field("finished_shoot", &blast_set::finished_shoot, "the last throw has finished", field_role::state);
}

void register_launchers(engine::component_registry& reg) {
  auto gl = reg.add<grenade_launcher>("grenade_launcher");
  magazine_fields(gl, "the muzzle point: where the grenade, the flash and the sounds start; placed at shoot_origin",
                  "rounds");
  // One text serves all six fields, and the N in it is a plain letter, not filled in per field.
  // Read it with the field's number: with 4 rounds left, heads 1 to 4 show and 5 and 6 do not.
  constexpr const char* drum_round =
      "a round seen in the drum while reloading: grenade_N_head shows when N or more rounds were left";
  // This is the value the grenade launcher returns from start_point_local. The other two launchers
  // return Shoot_start_point_vector3 for the same purpose, so the role has two field names.
  gl.field("shoot_origin", &grenade_launcher::shoot_origin,
           "local position of the muzzle point, set when the weapon starts")
      .field("muzzle", &grenade_launcher::muzzle, "muzzle flash template (carries muzzle_flash)")
      .field("_40mm", &grenade_launcher::_40mm, "the launched grenade template (carries grenade_itself)")
      .field("shoot_sound", &grenade_launcher::shoot_sound, "firing sound")
      .field("grenade_1_head", &grenade_launcher::grenade_1_head, drum_round)
      .field("grenade_2_head", &grenade_launcher::grenade_2_head, drum_round)
      .field("grenade_3_head", &grenade_launcher::grenade_3_head, drum_round)
      .field("grenade_4_head", &grenade_launcher::grenade_4_head, drum_round)
      .field("grenade_5_head", &grenade_launcher::grenade_5_head, drum_round)
      .field("grenade_6_head", &grenade_launcher::grenade_6_head, drum_round)
      .field("Grenade_launcher_scope_camera", &grenade_launcher::Grenade_launcher_scope_camera,
             "the launcher's sight camera, shown while the weapon is in use")
      .field("Power_bolt", &grenade_launcher::Power_bolt, "animation value: 1 after each shot, falling to -1",
             field_role::state)
      .field("walking_side", &grenade_launcher::walking_side, "copy of the player's walking_side, taken every frame",
             field_role::state);
  // No Power_bolt is listed for this type because its class has none. The grenade launcher and the
  // flamethrower each declare their own, which is why the field is registered per type and not in
  // magazine_fields.
  auto rl = reg.add<rocket_launcher>("rocket_launcher");
  magazine_fields(rl, "the muzzle point: where the rocket and the sounds start; placed at Shoot_start_point_vector3",
                  "rockets");
  rl.field("Shoot_start_point_vector3", &rocket_launcher::Shoot_start_point_vector3,
           "local position of the muzzle point, set when the weapon starts")
      .field("rocket", &rocket_launcher::rocket, "the launched rocket template (carries rocket_itself)")
      .field("default_rocket", &rocket_launcher::default_rocket, "the rocket shown loaded in the tube");
  auto ft = reg.add<flamethrower>("flamethrower");
  // The bracketed part of the unit is repeated in each text built from it, as in "magazine
  // capacity, fuel units (one per flame)".
  magazine_fields(ft, "the nozzle: where flames start; placed at Shoot_start_point_vector3",
                  "fuel units (one per flame)");
  ft.field("Shoot_start_point_vector3", &flamethrower::Shoot_start_point_vector3,
           "local position of the nozzle, set when the weapon starts")
      .field("flame", &flamethrower::flame, "one flame's template; has a child \"Sphere\" with a rigid body")
      .field("max_spread", &flamethrower::max_spread, "half-width of the random scatter of each flame's kick")
      .field("flame_sound_source", &flamethrower::flame_sound_source,
             "the burning sound, active while flames are fired")
      .field("flamethrower_defaul_sound", &flamethrower::flamethrower_defaul_sound,
             "the weapon's idle sound, active while the weapon is in use")
      .field("Power_bolt", &flamethrower::Power_bolt, "animation value: 1 after each flame, falling to -1",
             field_role::state);
  // The flame's component is not a weapon, so no weapon helper is applied to it.
  reg.add<flame_script>("flame_script")
      .field("dmg", &flame_script::dmg, "damage the flame does to a wooden prop it touches");
}

void register_projectiles(engine::component_registry& reg) {
  auto g = reg.add<grenade_itself>("grenade_itself");
  g.field("speed", &grenade_itself::speed, "flight speed along its own forward axis, units per second")
      .field("fall_rotation", &grenade_itself::fall_rotation, "droop: degrees of nose-down pitch per unit flown");
  blast_fields_of(g);
  auto c = reg.add<blast_set_itself>("blast_set_itself");
  // The 3 s in this text repeats a literal in blow_up_timer, so a change to the delay has to be
  // made in both places.
  c.field("timer", &blast_set_itself::timer,
          "true: goes off by itself 3 s after it is spawned; false: waits for \"Fire2\"");
  blast_fields_of(c);
  auto r = reg.add<rocket_itself>("rocket_itself");
  r.field("rocket_power", &rocket_itself::rocket_power, "flight speed along its own forward axis, units per second");
  blast_fields_of(r);
}

}  // namespace

/// Component types of the special weapons.
void register_special_weapons_components(engine::component_registry& reg) {
  // The four groups share nothing but the registry, and no type is added by two of them. A new
  // weapon or projectile type belongs in one of these groups, or it will not be registered from
  // here.
  register_melee(reg);
  register_throwers(reg);
  register_launchers(reg);
  register_projectiles(reg);
}

}  // namespace game
