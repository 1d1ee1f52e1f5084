/*
 * Describes the player controller and the pickup component to the component registry: field names,
 * where each value lives, a help text, and limits on some values. The controller's fixed fields
 * come first. Loops over the weapon roster and the attachment drop keys then add the fields whose
 * names come from those tables, reaching array entries through accessors. A validator checks the
 * view settings. Last, the pickup's ID is limited to words gathered from the weapon and attachment
 * tables, so the tables feed both components.
 */
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "game/player/attachment_rules.h"
#include "game/player/equipment.h"
#include "game/player/vandrel_fps_controller.h"
#include "game/player/weapon_roster.h"
#include "game/register_game.h"
#include "platform/scene/registry.h"
#include "platform/media/animator.h"
#include "platform/media/audio_source.h"
#include "platform/media/renderers.h"
#include "platform/physics/character_controller.h"

namespace game {

/// Component types of this subsystem.
void register_player_components(engine::component_registry& reg) {
  using c = vandrel_fps_controller;
  // Marks values the controller or its weapons write during play, such as key flags, stance and
  // pending recoil, as opposed to those set up beforehand.
  constexpr auto state = engine::field_role::state;
  constexpr auto authored = engine::field_role::authored;
  // Used for the camera, the aim bone and the character mover. As it follows the role in the
  // argument list, those fields also have to spell out authored.
  constexpr auto required = engine::ref_need::required;
  // The empty word has to be allowed because state holds it until the first step. The same list
  // serves state and old_state, so a new footstep stance must be added here before either field
  // may hold it.
  const std::vector<std::string> stance_words{"", "idle", "walk", "run", "side_walk", "duck_walk"};
  // Kept in a variable because the loops below go on adding fields to this same type.
  auto t = reg.add<c>("vandrel_fps_controller");
  // The quoted names are what the registry knows the fields by, separate from the C++ members, so
  // renaming a member does not rename its field. Each one_of directly follows the field it limits.
  t
      // references
      .field("aim_point", &c::aim_point, "the crosshair, hidden while \"Fire2\" is held")
      .field("shoot_handle", &c::shoot_handle, "the object carrying the shot queue; weapons copy it when equipped")
      .field("cam", &c::cam, "the use ray starts here, along its forward axis", authored, required)
      .field("vertical_aim_bone_default", &c::vertical_aim_bone_default, "the bone the mouse pitches", authored, required)
      .field("heads", &c::heads, "the heads hidden in first person")
      .field("animator_obj", &c::animator_obj, "switched off and on after every weapon selection")
      .field("ani", &c::ani, "the legs animator (\"legs\", \"legs_speed\")")
      .field("controller", &c::controller, "the character mover", authored, required)
      .field("walk_sound", &c::walk_sound, "the footstep source")
      .field("walk_clip", &c::walk_clip, "footsteps while walking")
      .field("run_clip", &c::run_clip, "footsteps while running")
      .field("walk_side_clip", &c::walk_side_clip, "footsteps while side-stepping")
      .field("walk_duck_clip", &c::walk_duck_clip, "footsteps while crouch-walking")
      .field("health_gui", &c::health_gui, "the health line \"HP : <player_health>\"")
      .field("ammo_gui", &c::ammo_gui, "the ammunition line of the carried weapon")
      .field("mask", &c::mask, "layers the use ray skips")
      // tuning
      .field("vertical_speed", &c::vertical_speed, "mouse pitch rate")
      .field("horizontal_speed", &c::horizontal_speed, "mouse turn rate")
      .field("min_angle", &c::min_angle, "lowest pitch, degrees")
      .field("max_angle", &c::max_angle, "highest pitch, degrees")
      .field("player_health", &c::player_health, "the health shown (nothing lowers it)")
      // key state
      .field("Key_w", &c::Key_w, "W held this step", state)
      .field("Key_s", &c::Key_s, "S held this step", state)
      .field("Key_d", &c::Key_d, "D held this step", state)
      .field("Key_a", &c::Key_a, "A held this step", state)
      .field("key_reload", &c::key_reload, "R held this step", state)
      .field("key_duck", &c::key_duck, "C held this step", state)
      .field("key_jump", &c::key_jump, "Space held this step", state)
      .field("key_run", &c::key_run, "LeftShift held this step", state)
      // stance and direction flags
      .field("idle", &c::idle, "stance: standing still", state)
      .field("forward", &c::forward, "direction: forward", state)
      .field("back", &c::back, "direction: backward", state)
      .field("right", &c::right, "direction: side-step right", state)
      .field("left", &c::left, "direction: side-step left", state)
      .field("forward_right", &c::forward_right, "direction: forward and right", state)
      .field("back_right", &c::back_right, "direction: backward and right", state)
      .field("forward_left", &c::forward_left, "direction: forward and left", state)
      .field("back_left", &c::back_left, "direction: backward and left", state)
      .field("duck", &c::duck, "stance: crouching still", state)
      .field("duck_walk", &c::duck_walk, "stance: crouch-walking", state)
      .field("run", &c::run, "stance: running", state)
      .field("jump", &c::jump, "Space held: jumping", state)
      .field("reload", &c::reload, "reload request for the carried weapon (R held)", state)
      // movement
      .field("walk_speed", &c::walk_speed, "speed of the current stance", state)
      .field("forward_back", &c::forward_back, "forward share of the movement (negative: backward)", state)
      .field("right_left", &c::right_left, "rightward share of the movement (negative: left)", state)
      .field("walking", &c::walking, "walking, read by weapons", state)
      .field("running", &c::running, "running, read by weapons", state)
      .field("walking_side", &c::walking_side, "side-stepping, read by weapons", state)
      .field("jump_speed", &c::jump_speed, "vertical step of the jump", state)
      .field("state", &c::state, "the footstep stance (\"\" until the first step)", state)
      .one_of(stance_words)
      .field("old_state", &c::old_state, "the stance whose footsteps play", state)
      .one_of(stance_words)
      // view
      .field("cam_toggled", &c::cam_toggled, "the view toggle (Q): false = first person", state)
      .field("_3rd", &c::_3rd, "written by the carried weapon: heads hidden while set", state)
      .field("saved_roation_X", &c::saved_roation_X, "current pitch of the aim bone, degrees", state)
      .field("vertical_float_spread", &c::vertical_float_spread, "pending recoil pitch, applied once late in the frame", state)
      .field("horizontal_float_spread", &c::horizontal_float_spread, "pending recoil yaw, applied once late in the frame", state)
      // skin and pickup
      .field("skin_folder", &c::skin_folder, "the folder of the character skins", state)
      .field("active_skin_ID", &c::active_skin_ID, "index of the active skin, passed on boarding", state)
      .field("destroy", &c::destroy, "set by the pickup rules when the pickup was taken", state);
  // The roster's fields, named by the roster table, in roster order.
  const auto roster = weapon_roster();
  // The index links three things: the roster row gives the names, weapons[i] holds the values, and
  // the inventory code pairs the two in the same way. Reordering the roster therefore moves names
  // and slots together, but weapons needs an entry for every row.
  for (std::size_t i = 0; i < roster.size(); ++i) {
    const roster_row& row = roster[i];
    using ref = engine::object_ref;
    // Goes only into the help texts; the field names come from the row's own strings.
    const std::string weapon = std::string(row.component);
    // An accessor is used because a member pointer cannot name an element inside the weapons
    // array. It captures i by value, so it does not depend on the loop variable, and takes the
    // player as a parameter, so one accessor serves every instance. For row 0, the three names
    // lead to weapons[0].drop, weapons[0].active and weapons[0].icon.
    t.field_via<ref>(std::string(row.drop), [i](c& p) -> ref& { return p.weapons[i].drop; },
                     "pickup template spawned when the " + weapon + " is dropped")
        .field_via<ref>(std::string(row.active), [i](c& p) -> ref& { return p.weapons[i].active; },
                        "the carried " + weapon + " (carries its component); active while carried")
        .field_via<ref>(std::string(row.icon), [i](c& p) -> ref& { return p.weapons[i].icon; },
                        "head-up icon of the " + weapon + ", shown while it is carried");
    // Only rows with a flag get these two fields. select_weapon makes the same test before setting
    // a flag, so for the other rows the flag stays false and needs no name. The flag is state,
    // changed by each selection, while flag_object is the reference attachment_rules follows to
    // find the mount.
    if (row.has_flag())
      t.field_via<bool>(std::string(row.flag), [i](c& p) -> bool& { return p.weapons[i].flag; },
                        "the " + weapon + " is carried: attachment pickups go to " + std::string(row.flag_object), state)
          .field_via<ref>(std::string(row.flag_object), [i](c& p) -> ref& { return p.weapons[i].flag_object; },
                          "the object whose " + weapon + " takes the attachment flags of pickups");
  }
  // The key itself is the field name, and attachment_drops[i] belongs to attachment_drop_keys[i].
  // Drop searches the keys and uses the index it finds in the same way, so both arrays must keep
  // one order.
  for (std::size_t i = 0; i < attachment_drop_keys.size(); ++i)
    t.field_via<engine::object_ref>(std::string(attachment_drop_keys[i]),
                                    [i](c& p) -> engine::object_ref& { return p.attachment_drops[i]; },
                                    "pickup template of the " + std::string(attachment_drop_keys[i]) +
                                        " attachment, spawned when it is dropped for another");
  // The validator reports every fault it finds instead of stopping at the first, so one pass can
  // name the angles and both speeds. The speed test is written as a negated "within range" so that
  // NaN, which fails every comparison, is reported too. A speed of exactly 1000000 or -1000000
  // passes; 2000000 does not.
  t.field("click", &c::click, "played at the player's position when an attachment is mounted")
      .validate([](const c& p, engine::field_faults& faults) {
        // Equal angles are accepted and leave a single allowed pitch: -10 and -10 pass, while 20
        // and -10 are reported under min_angle.
        if (p.min_angle > p.max_angle) faults.add("min_angle", "must not be greater than max_angle");
        // Mouse look multiplies these by the axis and the frame time: beyond a million degrees per
        // unit the angles overflow to infinity and the player's rotation turns NaN.
        for (auto [name, v] : {std::pair{"vertical_speed", p.vertical_speed}, std::pair{"horizontal_speed", p.horizontal_speed}})
          if (!(std::fabs(v) <= 1e6f)) faults.add(name, "must be from -1000000 to 1000000, got " + engine::codecs::describe_json(v));
      });
  // A pickup names a weapon of the roster or an attachment; "" marks a tagged object that is no pickup.
  std::vector<std::string> pickup_words{""};
  // Taken from the tables rather than typed out, so a weapon added to the roster becomes a valid
  // pickup ID without a change here.
  for (const roster_row& row : roster) pickup_words.emplace_back(row.key);
  // Uses the full list of attachment names, not attachment_drop_keys, which only names the
  // templates for dropped attachments.
  for (std::string_view key : attachment_key_names) pickup_words.emplace_back(key);
  // A misspelt ID falls outside the allowed words here, whereas picking_up would merely treat it
  // as not taken. The word list is moved into the registry, so pickup_words must not be used after
  // this statement.
  reg.add<equipment>("equipment")
      .field("ID", &equipment::ID, "what this pickup (tagged \"eq\") is: a weapon's key or an attachment's; \"\" for none")
      .one_of(std::move(pickup_words));
}

}  // namespace game
