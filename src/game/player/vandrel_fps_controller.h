#pragma once
// The player character: key state, stance, movement, footsteps, jumping, the use action, the
// head-up lines (fixed step) and mouse look with weapon recoil (late frame). The player object is
// named "Vandrel_FPS_prefab". Weapons read `running`, `walking`, `walking_side`, `duck_walk`,
// `reload`, `cam_toggled` and `shoot_handle`, and write `_3rd` (then call head_3rd_status()) and
// the two spread fields.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "game/player/weapon_roster.h"

#include "platform/scene/assets.h"
#include "platform/scene/component.h"
#include "platform/scene/ref.h"

namespace engine {
class animator;
class audio_source;
class text_mesh;
class character_controller;
}  // namespace engine

namespace game {

class vandrel_fps_controller : public engine::component {
 public:
  // --- references (authored) -----------------------------------------------------------------
  engine::object_ref aim_point;        // crosshair, hidden while "Fire2" is held
  engine::object_ref shoot_handle;     // carries the shot queue; weapons copy it at their start
  engine::object_ref cam;              // the use ray starts here, along its forward axis
  engine::object_ref vertical_aim_bone_default;  // pitched by the mouse
  std::vector<engine::object_ref> heads;         // hidden in first person
  engine::object_ref animator_obj;     // restarted on every weapon selection
  engine::ref<engine::animator> ani;   // legs: "legs" (integer), "legs_speed" (float)
  engine::ref<engine::character_controller> controller;
  engine::ref<engine::audio_source> walk_sound;
  engine::audio_clip walk_clip, run_clip, walk_side_clip, walk_duck_clip;
  engine::ref<engine::text_mesh> health_gui, ammo_gui;
  engine::layer_mask mask;             // layers the use ray skips

  // --- tuning (authored) ---------------------------------------------------------------------
  float vertical_speed = 0, horizontal_speed = 0;
  float min_angle = 0, max_angle = 0;
  int player_health = 0;

  // --- key state, written at the start of every fixed step ---------------------------------
  bool Key_w = false, Key_s = false, Key_d = false, Key_a = false;
  bool key_reload = false, key_duck = false, key_jump = false, key_run = false;

  // --- stance and direction flags --------------------------------------------------------------
  bool idle = false, forward = false, back = false, right = false, left = false;
  bool forward_right = false, back_right = false, forward_left = false, back_left = false;
  bool duck = false, duck_walk = false, run = false;
  bool jump = false, reload = false;

  // --- movement state --------------------------------------------------------------------------
  float walk_speed = 0;
  float forward_back = 0;
  float right_left = 0;
  bool walking = false, running = false, walking_side = false;
  float jump_speed = 0;
  std::string state;
  std::string old_state;

  // --- view state ------------------------------------------------------------------------------
  bool cam_toggled = false;  // false = first person; flipped by Q
  bool _3rd = false;         // written by the carried weapon: true while in first-person view
  float saved_roation_X = 0;
  float vertical_float_spread = 0, horizontal_float_spread = 0;

  // --- skin and pickup state ---------------------------------------------------------------------
  engine::object_ref skin_folder;
  int active_skin_ID = 0;
  bool destroy = false;

  // --- weapons and attachments (authored, declared from the roster table) -----------------------
  /// One roster entry's fields: `drop_*`, `active_*`, `Icon_*`, and for the guns that take
  /// attachments the carried-gun flag `*_bool` (code) and the flag object `*_obj`.
  struct carried_weapon {
    engine::object_ref drop, active, icon, flag_object;
    bool flag = false;
  };
  std::array<carried_weapon, roster_size> weapons{};
  /// Attachment pickup templates, in the order of attachment_drop_keys.
  std::array<engine::object_ref, attachment_drop_keys.size()> attachment_drops{};
  /// Played at the player's position when an attachment is mounted.
  engine::audio_clip click;

  // --- hooks -----------------------------------------------------------------------------------
  void start() override;
  void fixed_update() override;
  void late_update() override { aimming(); }

  // --- operations ------------------------------------------------------------------------------
  /// Reads the keys into the key state and resolves stance and direction flags.
  void walk_status();
  /// Turns the flags into stance, legs parameters, footsteps and movement.
  void walk_execute();
  /// Jump take-off and flight.
  void jumping();
  /// The use action: one ray from `cam`, dispatched on the tag of what it hits.
  void action_execute();
  /// Mouse look plus pending recoil; late in every rendered frame.
  void aimming();
  /// Hides the heads while `_3rd` is set, shows them otherwise.
  void head_3rd_status();
  /// The pickup rules: the carried gun's attachment rules, then the weapon keys. Sets `destroy`
  /// when the pickup was taken.
  void picking_up(const std::string& which);
  /// Drops the carried weapon as a pickup.
  void check_weapon_drop();
  /// Switches every weapon off: turn_off_weapon() on all, then their objects and icons off.
  void exit_weapons();
  /// Spawns the pickup template for a weapon or attachment key (unknown keys spawn nothing).
  void Drop(std::string_view which);
  /// Selects roster entry `index` (from a pickup when `pickup`): flags, drop, exit, equip.
  void select_weapon(std::size_t index, bool pickup);
  /// The first weapon in roster order whose carried object is active becomes the carried one.
  void select_starting_weapon();
  /// The ammunition line of the carried weapon, into `ammo_gui`.
  void write_ammo_line();
  /// Roster index of the carried weapon, or -1.
  int carried_index() const;
  /// Sets `active_skin_ID` to the index of the first active skin under "Vandrel_FPS/charakters"
  /// (unchanged when none is active); the boarding calls pass it on.
  void find_active_skin();

 private:
  void rest_of_step();
  /// The attachment half of picking_up; true when `which` is an attachment key the rules handled.
  bool attachment_rules(const std::string& which);
};

}  // namespace game
