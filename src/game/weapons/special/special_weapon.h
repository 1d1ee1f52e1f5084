#pragma once
// What every special weapon (melee, grenade, charge, launchers, flamethrower) shares: the player's
// flags copied every frame, the buttons, the third-person flag, the animator's state parameter,
// the eased camera and the sound emitter spawned at the weapon's start point.
#include <string_view>

#include "game/subsystem_calls.h"
#include "platform/core/math.h"
#include "platform/scene/assets.h"
#include "platform/scene/component.h"
#include "platform/scene/ref.h"

namespace engine {
class animator;
}

namespace game {

class vandrel_fps_controller;

class special_weapon : public engine::component, public weapon {
 public:
  // --- authored ---
  engine::object_ref player;          // carries vandrel_fps_controller
  engine::ref<engine::animator> ani;  // arms and weapon
  engine::object_ref Cam;             // the view camera, eased toward the rest positions below
  engine::vec3 idle_cam, aim_cam, run_cam, _3rd_view_cam;
  engine::object_ref Shoot_start_point;  // where sounds (and projectiles) start
  engine::object_ref Clip_on_point;      // sound emitter template (an audio source on it or below)

  // --- state ---
  bool button_shoot = false, button_aim = false;
  bool running = false, walking = false, duck_walk = false, cam_toggled = false;
  bool _3rd_view = false;
  bool in_shoot = false;
  engine::routine_handle shooting;

  void start() override { start_weapon(); }
  /// The per-tick step runs every rendered frame.
  void update() override { weapon_tick(); }

  /// Runs when the component starts and each time the player equips the weapon.
  void start_weapon() override;
  /// Puts the weapon away: the state parameter goes to -1.
  void turn_off_weapon() override { set_state(-1); }
  /// Reads "Fire1" / "Fire2" and settles the third-person flags, as the firearms do.
  void Input_Status() override;
  /// Eases the camera toward the rest position for the current stance.
  void cam_equipment() override;

  /// The animator integer parameter named after the weapon ("axe", "crowbar", "grenade", ...).
  virtual std::string_view state_parameter() const = 0;

 protected:
  vandrel_fps_controller* controller() const;
  /// Copies running, walking, duck_walk and cam_toggled from the player.
  void copy_player_flags();
  void set_state(int value);
  void set_float(std::string_view name, float value);
  /// "weapon_speed" while walking: 0.5 crouched, else 1.
  void set_walk_speed() { set_float("weapon_speed", duck_walk ? 0.5f : 1.0f); }
  /// Moves the camera's local position a clamped fraction Δt × 15 of the way to `target`.
  void ease_cam(engine::vec3 target);
  /// Spawns a copy of Clip_on_point at Shoot_start_point with the weapon's rotation, plays `clip`
  /// on it with hearing distance `reach`, and parents it to Shoot_start_point. Returns the copy.
  engine::game_object* play_at_start_point(const engine::audio_clip& clip, float reach);
};

}  // namespace game
