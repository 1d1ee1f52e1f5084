/*
 * Publishes each row of the model table as a component type of its own, all of them backed by the
 * one firearm class, and then the muzzle flash. register_model() gives the registry the row
 * together with the type name, then adds fields in a long walk whose conditions read that row, so
 * a gun without a belt has no belt fields. Members that a model does not register still exist in
 * its object with their default values. Array members of firearm are split into separately named
 * fields through accessors, and the small helpers build those names and descriptions from
 * attachment_names.
 */
#include <string>

#include "game/register_game.h"
#include "game/weapons/firearms/firearm.h"
#include "game/weapons/firearms/firearm_models.h"
#include "game/weapons/firearms/muzzle_flash.h"
#include "platform/scene/registry.h"
#include "platform/media/animator.h"

namespace game {

namespace {

using c = firearm;
using engine::field_role;
using engine::ref_need;
constexpr auto state = field_role::state;
// Spelled out only where required follows it, because the need comes after the role in the
// argument list. Fields that pass neither take the defaults of field().
constexpr auto authored = field_role::authored;
constexpr auto required = ref_need::required;

// The suffix is joined on as it is, so callers bring the underscore: red_dot_a with "_cam" gives
// "red_dot_a_cam". The index is not checked, so attachment_count itself must not be passed.
std::string name_of(attachment a, const char* suffix = "") { return std::string(attachment_names[a]) + suffix; }

/// What kind of attachment `a` is, for the meanings of its fields.
std::string kind_of(attachment a) {
  // The tests lean on the order of the attachment enum, and their own order matters too. lamp_a
  // (0) would pass the test for "lamp with laser" and laser_a (3) the one for "suppressor", so
  // both are picked out before the ranges. A new attachment must be placed inside the range of its
  // kind.
  if (a == lamp_a) return "lamp";
  if (a == laser_a) return "laser";
  if (a <= lamp_laser_b) return "lamp with laser";
  if (a <= suppressor_d) return "suppressor";
  if (a <= red_dot_e) return "red dot sight";
  return "scope";
}

std::string mount_flag_meaning(attachment a) {
  if (a == suppressor_mac10) return "the " + name_of(a) + " suppressor is mounted; no pickup sets it, only level data";
  return "the " + name_of(a) + " " + kind_of(a) + " is mounted; its pickup sets it and clears the rest of its slot";
}

/// One model's type: the fields of the firearm data model in declaration order, those the row needs.
void register_model(engine::component_registry& reg, const firearm_model& m) {
  // The type name is the row's type, not its key, so the gun with the key "pistol" is registered
  // as "pistol9". Passing the row along is what tells these types apart, since they share one
  // class.
  auto b = reg.add<firearm>(std::string(m.type), m);
  // True for both pellet routines, with or without the pump pose. It changes only the wording of
  // descriptions below; which fields a pellet gun gets is decided by other columns of the row.
  const bool pellets = m.fire != fire_routine::magazine;
  // The last text serves two rules, shoot_origin and start_only: both place the point at
  // shoot_origin and differ only in when that happens.
  const char* muzzle_point =
      m.muzzle_point == muzzle_rule::suppressor_origins
          ? "the muzzle point: where flashes and gun sounds appear (moved by a mounted suppressor)"
      : m.muzzle_point == muzzle_rule::integral
          ? "the muzzle point: where flashes and gun sounds appear (moved by the integral suppressor)"
          : "the muzzle point: where flashes and gun sounds appear (placed at shoot_origin)";
  // This first chain holds fields that every model has. Further down, conditional fields are mixed
  // in at their place in the declaration order, which is why the walk is cut into many statements
  // and some conditions are tested twice.
  b.field("shoot_handle", &c::shoot_handle,
          "the object carrying the shot queue; copied from the player when the gun is equipped", state)
      .field("Power_bolt", &c::Power_bolt,
             "bolt position sent to the animator: 1 right after a shot, falling by a fixed step per tick to -1", state)
      .field("player", &c::player,
             "the player object (carries vandrel_fps_controller); its movement flags are mirrored every tick", authored,
             required)
      .field("running", &c::running, "copy of the player's running, taken every tick; blocks the trigger", state)
      .field("walking", &c::walking, "copy of the player's walking, taken every tick", state)
      .field("walking_side", &c::walking_side, "copy of the player's walking_side, taken every tick", state)
      .field("duck_walk", &c::duck_walk, "copy of the player's duck_walk, taken every tick", state)
      .field("reload", &c::reload, "copy of the player's reload request (R held), taken every tick", state)
      .field("_3rd_view", &c::_3rd_view, "the player's view is toggled to third person: Cam blends to _3rd_view_cam",
             state)
      .field("_3rd_view_cam", &c::_3rd_view_cam, "local position of Cam in third-person view")
      .field("button_shoot", &c::button_shoot, "\"Fire1\" held this tick", state)
      .field("button_aim", &c::button_aim, "\"Fire2\" held this tick (aiming)", state)
      .field("cam_toggled", &c::cam_toggled, "copy of the player's view toggle", state)
      .field("Shoot_start_point", &c::Shoot_start_point, muzzle_point, authored, required)
      .field("muzzle", &c::muzzle,
             "muzzle flash template (carries muzzle_flash); one copy per shot at the muzzle point", authored, required)
      .field("in_shoot", &c::in_shoot, "a fire routine started and the trigger has not been released since it finished",
             state)
      .field("full_auto", &c::full_auto,
             "true: the gun keeps firing while \"Fire1\" is held; false: one shot per press")
      .field("firerate", &c::firerate,
             pellets ? "not used: the pauses between loads are fixed"
                     : "seconds between automatic shots (plus one frame); 0 or more")
      .field("finished_shoot", &c::finished_shoot, "the last fire routine has finished its trigger pull", state);
  // A model without a suppressed shot, such as buzzsub with reach_suppressed at 0, gets no
  // silenced clip. clustersub already passes the first test with its 50; the second ties the clip
  // to the integral suppressor whatever that reach is.
  if (m.has_suppressed_shot() || m.muzzle_point == muzzle_rule::integral)
    b.field("silence_shoot_sound", &c::silence_shoot_sound, "shot sound with a suppressor mounted");
  b.field("shoot_sound", &c::shoot_sound, "shot sound without a suppressor")
      .field("Joule", &c::Joule,
             pellets ? "damage of each pellet (each is a full shot)" : "damage of each registered shot")
      .field("vertical_force", &c::vertical_force,
             "upper bound of the random upward kick per shot, degrees (a third with a suppressor)")
      .field("horizontal_force", &c::horizontal_force,
             "bound of the random sideways kick per shot, degrees (a third with a suppressor)")
      .field("spread_height", &c::spread_height,
             pellets ? "scatter of each pellet, in units of the view's forward axis (0.01 is about 0.6 degrees)"
                     : "spread added per shot, in units of the view's forward axis (0.01 is about 0.6 degrees)")
      .field("current_spread", &c::current_spread,
             pellets ? "spread of the pellets: always spread_height"
                     : "spread of the next shot: grows by spread_height per shot of a held trigger, 0 on release",
             state)
      .field("magazine_max", &c::magazine_max, "magazine capacity, cartridges; 0 or more")
      .field("magazine_current", static_cast<int c::*>(&weapon_magazine::magazine_current),
             pellets ? "shells in the magazine (starting value); one per load fired, one added per shell loaded"
                     : "cartridges in the magazine (starting value); one is taken per shot, after the firerate pause")
      .field("stored_bullets", static_cast<int c::*>(&weapon_magazine::stored_bullets),
             "reserve cartridges a reload draws from (starting value)");
  // The two clips are chosen separately by reload routine: magazine gets both, always_partly only
  // this one, and cylinder only reload_empty. The belt and shell routines get neither here; their
  // sounds, reload_audio and reload_sound, come with their parts below.
  if (m.reload == reload_routine::magazine || m.reload == reload_routine::always_partly)
    b.field("reload_unempty", &c::reload_unempty,
            m.reload == reload_routine::always_partly ? "the reload sound, whatever the magazine holds"
                                                      : "reload sound when the magazine still holds cartridges");
  if (m.reload == reload_routine::magazine || m.reload == reload_routine::cylinder)
    b.field("reload_empty", &c::reload_empty,
            m.reload == reload_routine::cylinder ? "the reload sound" : "reload sound when the magazine is empty");
  b.field("in_reload", &c::in_reload, "a reload routine is running; blocks the trigger", state)
      .field("reload_time", &c::reload_time, "seconds the current reload takes", state)
      .field("finished_reload_in_reload", &c::finished_reload_in_reload,
             "the cartridges of the current reload have been moved", state)
      .field("Clip_on_point", &c::Clip_on_point,
             "sound object template (carries an audio_source); one copy per gun sound, at the muzzle point", authored,
             required)
      .field("Cam", &c::Cam,
             "the first-person aim camera node: shots start at it along its forward axis; blended between the *_cam "
             "positions",
             authored, required)
      .field("ani", &c::ani, "the gun and arms animator (the model's state integer and Power_bolt)", authored, required)
      .field("idle_cam", &c::idle_cam, "local position of Cam when not aiming, and during a reload")
      .field("aim_cam", &c::aim_cam, "local position of Cam when aiming over the iron sights")
      .field("run_cam", &c::run_cam, "local position of Cam while running");
  // Sights are the last group in the enum, so starting at red_dot_a covers them all. The index
  // into sight_cam is the attachment value itself, not an offset from red_dot_a. Each accessor
  // captures i by value and so keeps its own slot after the loop has moved on.
  for (int i = red_dot_a; i < attachment_count; ++i)
    if (has(m.sight, static_cast<attachment>(i)))
      b.field_via<engine::vec3>(
          name_of(static_cast<attachment>(i), "_cam"), [i](c& f) -> engine::vec3& { return f.sight_cam[i]; },
          "local position of Cam when aiming through the " + name_of(static_cast<attachment>(i)) + " " +
              kind_of(static_cast<attachment>(i)));
  // Takes only sights that the row has and that also come with an extra object. A row with
  // sights_seven gets four such fields, one with sights_eight gets five through scope_c, and one
  // with single_red_dot gets none.
  for (int i = red_dot_a; i < attachment_count; ++i)
    if (has(m.sight & sights_with_extra_object, static_cast<attachment>(i)))
      b.field_via<engine::object_ref>(
          name_of(static_cast<attachment>(i), "_cam_obj"),
          [i](c& f) -> engine::object_ref& { return f.sight_cam_obj[i]; },
          "extra part of the " + name_of(static_cast<attachment>(i)) + " " + kind_of(static_cast<attachment>(i)) +
              ", shown with it until the gun is put away");
  // Starts at 0 because lights and suppressors have mount flags as well as sights. The accessor
  // can return a plain bool& because the flags sit in a std::array.
  for (int i = 0; i < attachment_count; ++i)
    if (has(m.shown(), static_cast<attachment>(i)))
      b.field_via<bool>(
          name_of(static_cast<attachment>(i), "_bool"), [i](c& f) -> bool& { return f.mounted[i]; },
          mount_flag_meaning(static_cast<attachment>(i)));
  if (m.shown_parts & parts::holders_a_b)
    b.field("Equipment_holder_a", &c::Equipment_holder_a, "sight mount, shown once any sight has been mounted")
        .field("Equipment_holder_b", &c::Equipment_holder_b,
               "under-barrel mount, shown once a light-slot attachment has been mounted");
  for (int i = 0; i < attachment_count; ++i) {
    const auto a = static_cast<attachment>(i);
    // Leaves out the object where a row counts the mac10 flag but has no model for it. machine_gun
    // therefore ends up with 16 mount flags from the loop above and 15 attachment objects from
    // this one.
    if (has(m.shown(), a) && !(a == suppressor_mac10 && m.mac10_flag_only))
      b.field_via<engine::object_ref>(
          name_of(a), [i](c& f) -> engine::object_ref& { return f.attachment_object[i]; },
          "the " + name_of(a) + " " + kind_of(a) + " model, shown while " + name_of(a, "_bool") + " is set");
  }
  // Complements the shoot_origin test further down: a model gets either this pair of positions or
  // shoot_origin, never both and never neither.
  if (m.muzzle_point == muzzle_rule::suppressor_origins)
    b.field("shoot_origin_none_suppressor", &c::shoot_origin_none_suppressor,
            "local position of the muzzle point without a suppressor")
        .field("shoot_origin_suppressor", &c::shoot_origin_suppressor,
               "local position of the muzzle point with a suppressor");
  // Registered for every model, including those whose sight set is zero, unlike the camera
  // positions of the single sights.
  b.field("scope", &c::scope, "an optical sight is mounted (aiming leaves aim_cam for the sight's camera position)",
          state);
  // Same condition as for the two holder objects above, tested again because these flags are
  // declared after the attachment objects and muzzle positions.
  if (m.shown_parts & parts::holders_a_b)
    b.field("Equipment_holder_a_bool", &c::Equipment_holder_a_bool,
            "the sight mount is shown; raised by the first sight, never lowered", state)
        .field("Equipment_holder_b_bool", &c::Equipment_holder_b_bool,
               "the under-barrel mount is shown; raised by the first light attachment, never lowered", state);
  // Both object references here are required, so the test also spares a model without casings, the
  // revolver, from having to supply a template and an ejection port.
  if (m.casing)
    b.field("bullet_shell", &c::bullet_shell, "spent casing template (carries a rigid body); one copy ejected per shot",
            authored, required)
        .field("Bullet_shell_output", &c::Bullet_shell_output,
               "ejection port: where casings appear and the axes they are thrown along", authored, required)
        .field("Bullet_shell_output_position", &c::Bullet_shell_output_position,
               "local position given to the casing template before each ejection");

  // Fields of single models.
  if (m.shown_parts & parts::equipment_folder)
    b.field("equipment_folder", &c::equipment_folder, "extra gun parts shown while the gun is equipped");
  if (m.shown_parts & parts::scope_camera_auge)
    b.field("scope_camera_auge", &c::scope_camera_auge, "the built-in scope view, shown while the gun is equipped");
  // Shared by two models, hunter_rifle and russian_sniper, despite the name.
  if (m.shown_parts & parts::scope_camera_hunter_rifle)
    b.field("scope_camera_hunter_rifle", &c::scope_camera_hunter_rifle,
            "the built-in scope view, shown while the gun is equipped");
  if (m.shown_parts & parts::equipment_holder)
    b.field("Equipment_holder", &c::Equipment_holder,
            "the mount shown while a red dot, a lamp-laser or a laser is mounted");
  if (m.shown_parts & parts::scope_holder)
    b.field("scope_holder", &c::scope_holder, "the mount shown while a sight is mounted");
  if (m.shown_parts & parts::sight_pair)
    b.field("sight_a", &c::sight_a, "iron sight part folded (turned) when a sight is mounted")
        .field("sight_b", &c::sight_b, "second iron sight part folded (turned) when a sight is mounted");
  // Tests the layout rather than the parts bit: sce5 and sturmgewehr46 also have the sight pair,
  // but only buzzsub takes its folded angles from fields.
  if (m.irons == iron_sights::buzzsub)
    b.field("sight_a_rot_on_scope", &c::sight_a_rot_on_scope, "x angle of sight_a, degrees, while a sight is mounted")
        .field("sight_b_rot_on_scope", &c::sight_b_rot_on_scope,
               "x angle of sight_b, degrees, while a sight is mounted");
  if (m.shown_parts & parts::front_back_sights)
    b.field("front_sight", &c::front_sight, "front iron sight, folded or hidden when a sight is mounted")
        .field("back_sight", &c::back_sight, "rear iron sight, folded when a sight is mounted")
        .field("front_sight_bool", &c::front_sight_bool,
               "the front sight has been folded by a sight; stays so for the level", state)
        .field("back_sight_bool", &c::back_sight_bool,
               "the rear sight has been folded by a sight; stays so for the level", state);
  if (m.muzzle_point != muzzle_rule::suppressor_origins)
    b.field("shoot_origin", &c::shoot_origin, "local position of the muzzle point");
  // The spellings of these names differ from each other and from shoot_origin_suppressor of the
  // other models. They are separate members and registered names, so they have to be matched
  // letter for letter.
  if (m.muzzle_point == muzzle_rule::integral)
    b.field("suppressor_clustersub", &c::suppressor_clustersub,
            "the integral suppressor model, shown while suppressor_clusterSub_bool is set")
        .field("suppressor_clusterSub_bool", &c::suppressor_clusterSub_bool,
               "the integral suppressor is mounted (pickup \"Suppressor_b\"): silenced clip, full kick")
        .field("shoot_origin_suppresor", &c::shoot_origin_suppresor,
               "local position of the muzzle point with the integral suppressor");
  if (m.shown_parts & parts::belt) {
    // Names count from 1 while the array counts from 0. For k = 0 this gives "bullet_1", hidden at
    // 11 cartridges or fewer; for k = 11 it gives "bullet_12", hidden only at 0. The belt thus
    // empties from bullet_1 upward.
    for (int k = 0; k < 12; ++k)
      b.field_via<engine::object_ref>(
          "bullet_" + std::to_string(k + 1), [k](c& f) -> engine::object_ref& { return f.belt[k]; },
          "belt cartridge " + std::to_string(k + 1) + ", hidden once the magazine holds " + std::to_string(11 - k) +
              " or fewer; shown again by a reload",
          authored, required);
    b.field("reload_audio", &c::reload_audio, "the one reload sound of the belt");
  }
  if (m.shown_parts & parts::cylinder) {
    // Runs the other way from the belt: h = 0 gives "bullet_head_a", hidden only at 0, and h = 5
    // gives "bullet_head_f", hidden at 5 or fewer, so the last letter goes first. The cast is
    // needed because 'a' + h is an int.
    for (int h = 0; h < 6; ++h)
      b.field_via<engine::object_ref>(
          std::string("bullet_head_") + static_cast<char>('a' + h),
          [h](c& f) -> engine::object_ref& { return f.bullet_heads[h]; },
          "a cartridge head seen in the cylinder, hidden once the magazine holds " + std::to_string(h) +
              " or fewer; all shown again by a reload",
          authored, required);
    b.field("Bullet_bodies", &c::Bullet_bodies, "cartridge bodies in the cylinder, hidden and shown again by a reload")
        .field("Insert_bullets", &c::Insert_bullets, "the speed loader with fresh cartridges, shown during a reload",
               authored, required)
        .field("Insert_bullets_holder", &c::Insert_bullets_holder, "the speed loader's holder, shown during a reload",
               authored, required);
  }
  // Set for the same three rows that fire pellets: clusterShotgun, pumpgun_a and shotgun3. A new
  // pellet gun needs this bit as well as its fire routine, or its hand shell and pump sound cannot
  // be set.
  if (m.shown_parts & parts::shell_in_hand)
    b.field("bullet_mesh", &c::bullet_mesh, "the shell seen in the hand while loading", authored, required)
        .field("pump_sound", &c::pump_sound, "pump sound after each load and after the last shell of a reload")
        .field("cool_down_shoot", &c::cool_down_shoot, "the trigger has been released since the last load was fired",
               state)
        .field("reload_sound", &c::reload_sound, "sound of inserting one shell");
  // Zero passes both checks; only values below it are reported. Each fault carries the field's
  // registered name, so the strings here must change along with the names above. The firerate
  // check also covers pellet guns, whose description says the value is not used.
  b.validate([](const firearm& f, engine::field_faults& faults) {
    if (f.magazine_max < 0) faults.add("magazine_max", "must not be negative");
    if (f.firerate < 0) faults.add("firerate", "must not be negative");
  });
}

}  // namespace

/// Component types of the firearms: the hand-held guns and the muzzle flash.
void register_firearms_components(engine::component_registry& reg) {
  // Binding by reference matters, as register_model() then passes on the row in the static table
  // and not a temporary copy.
  for (const firearm_model& m : firearm_models()) register_model(reg, m);
  // One type serves all guns, so it needs no row. The budgets go down only by the step sizes, so a
  // positive budget needs a positive step to be used up.
  reg.add<muzzle_flash>("muzzle_flash")
      .field("origin", &muzzle_flash::origin, "the muzzle point the flash follows; set by the gun that spawns it",
             state)
      .field("increase_time", &muzzle_flash::increase_time, "growth budget, spent step_size_increase per frame")
      .field("decrease_time", &muzzle_flash::decrease_time,
             "shrink budget, spent step_size_decrease per frame; the flash is removed when spent")
      .field("step_size_increase", &muzzle_flash::step_size_increase, "scale added per frame while growing")
      .field("step_size_decrease", &muzzle_flash::step_size_decrease, "scale removed per frame while shrinking")
      .field("max_size_reached", &muzzle_flash::max_size_reached, "growth has ended; the flash shrinks", state)
      .field("scale_increase", &muzzle_flash::scale_increase, "next scale while growing", state)
      .field("scale_decrease", &muzzle_flash::scale_decrease, "next scale while shrinking", state);
}

}  // namespace game
