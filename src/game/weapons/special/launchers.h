#pragma once
// The weapons with a magazine and a reserve that fire projectiles: the grenade launcher (a drum of
// six), the rocket launcher and the flamethrower. They reload like the firearms and gate their fire
// the same way: a new trigger pull only once the last one has finished and, in semi-automatic
// mode, the button was released.
#include <string_view>

#include "game/weapons/special/special_weapon.h"

namespace game {

class magazine_weapon : public special_weapon, public weapon_magazine {
 public:
  // --- authored (and magazine_current, stored_bullets) ---
  int magazine_max = 0;
  float firerate = 0;      // seconds between rounds in automatic mode
  bool full_auto = false;  // keep firing while the button is held
  engine::audio_clip reload_sound;

  // --- state ---
  bool finished_shoot = false, in_reload = false, finished_reload_in_reload = false;
  engine::routine_handle reloading;
  float reload_time = 0;
  bool reload = false;  // the player's reload request, copied every frame

  /// A routine cut off by putting the weapon away leaves its flags set: becoming active clears them.
  void on_enable() override {
    in_reload = false;
    in_shoot = false;
  }
  weapon_magazine* magazine() override { return this; }
  void start_weapon() override;
  /// As the others' easing, with the idle rest position during a reload.
  void cam_equipment() override;

 protected:
  /// The muzzle point's authored local position.
  virtual engine::vec3 start_point_local() const = 0;
  /// Copies running, walking, duck_walk, reload and cam_toggled from the player.
  void copy_magazine_flags();
  /// Starts a trigger pull when allowed; releases a finished one once the button is up.
  void fire_gate();
  /// Starts a reload when the player asks for one and there is room and a reserve. True if started.
  bool reload_request();
  /// The bolt animation value falls by `step` a frame to -1, and goes to the animator.
  void decay_bolt(float& power_bolt, float step);
  /// After a round: fire again while automatic, loaded and held; else the pull has finished.
  void next_round();
  /// Moves rounds from the reserve, then lets the trigger go.
  void finish_reload();
  virtual engine::routine shoot() = 0;
  virtual engine::routine reload_start() = 0;
};

/// The grenade launcher: each round launches a copy of `_40mm` with a muzzle flash and a sound.
class grenade_launcher : public magazine_weapon {
 public:
  engine::vec3 shoot_origin;
  engine::object_ref muzzle;  // muzzle flash template
  engine::object_ref _40mm;   // the launched grenade (grenade_itself fits)
  engine::audio_clip shoot_sound;
  engine::object_ref grenade_1_head, grenade_2_head, grenade_3_head, grenade_4_head, grenade_5_head, grenade_6_head;
  engine::object_ref Grenade_launcher_scope_camera;
  float Power_bolt = 0;
  bool walking_side = false;

  void weapon_tick() override;
  void turn_off_weapon() override;
  void cam_equipment() override;
  std::string_view state_parameter() const override { return "grenade_launcher"; }

 protected:
  engine::vec3 start_point_local() const override { return shoot_origin; }
  engine::routine shoot() override;
  engine::routine reload_start() override;
};

/// The rocket launcher: each round launches a copy of `rocket`; `default_rocket` shows the loaded one.
class rocket_launcher : public magazine_weapon {
 public:
  engine::vec3 Shoot_start_point_vector3;
  engine::object_ref rocket;          // the projectile template (rocket_itself fits)
  engine::object_ref default_rocket;  // the rocket shown in the tube

  void weapon_tick() override;
  std::string_view state_parameter() const override { return "rocket_launcher"; }

 protected:
  engine::vec3 start_point_local() const override { return Shoot_start_point_vector3; }
  engine::routine shoot() override;
  engine::routine reload_start() override;
};

/// The flamethrower: each unit of fuel throws one flame ball, kicked forward and slightly down.
class flamethrower : public magazine_weapon {
 public:
  engine::vec3 Shoot_start_point_vector3;
  engine::object_ref flame;  // template with a child "Sphere" carrying a rigid body
  float max_spread = 0;      // half-width of each flame's random scatter
  engine::object_ref flame_sound_source;         // active while flame is fired
  engine::object_ref flamethrower_defaul_sound;  // active while the weapon is in use
  float Power_bolt = 0;

  void weapon_tick() override;
  void turn_off_weapon() override;
  void cam_equipment() override;
  std::string_view state_parameter() const override { return "flamethrower"; }

 protected:
  engine::vec3 start_point_local() const override { return Shoot_start_point_vector3; }
  engine::routine shoot() override;
  engine::routine reload_start() override;
};

}  // namespace game
