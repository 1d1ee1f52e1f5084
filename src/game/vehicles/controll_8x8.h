#pragma once
// The eight-wheeled armoured vehicle: the shared drive model on four wheel pairs with a fixed
// centre of mass and a small upward force, a driver's seat and three passenger seats, and the
// driver's turret: a 40 mm grenade cannon, a machine gun firing through the shot queue and four
// anti-tank rockets, aimed through a sight camera, with text displays (controll_8x8_weapons.cpp).
#include <array>
#include <string>

#include "game/subsystem_calls.h"
#include "game/vehicles/drive_model.h"
#include "platform/core/math.h"
#include "platform/scene/routine.h"
#include "platform/scene/assets.h"

namespace engine {
class text_mesh;
}

namespace game {

class controll_8x8 : public drive_model, public controll_8x8_target {
 public:
  // Driving visuals.
  engine::object_ref right_1_wheel_STEER, left_1_wheel_STEER, right_2_wheel_STEER, left_2_wheel_STEER;
  engine::object_ref right_1_wheel_mesh, right_2_wheel_mesh, right_3_wheel_mesh, right_4_wheel_mesh;
  engine::object_ref left_1_wheel_mesh, left_2_wheel_mesh, left_3_wheel_mesh, left_4_wheel_mesh;

  // Passenger seats and the driver's cameras.
  engine::object_ref co_driver_1, co_driver_2, co_driver_3;
  bool driving_co_sit_1 = false, driving_co_sit_2 = false, driving_co_sit_3 = false;
  engine::object_ref driver_co_seat_1_player, driver_co_seat_2_player, driver_co_seat_3_player;
  engine::object_ref TANK_camera, TANK_camera_3rd;

  // Weapons, authored.
  engine::object_ref tank_TOWER;
  float tank_tower_speed = 0;
  engine::object_ref Canon;
  float Canon_speed = 0;
  engine::object_ref _40mm_grenade;
  engine::object_ref _40mm_muzzle_point;
  engine::object_ref _40mm_muzzle;
  engine::audio_clip _40mm_shoot_sound, _40mm_reload_sound;
  engine::object_ref Audio_holder;
  engine::audio_clip click;
  engine::layer_mask mask_ignore;
  engine::object_ref _3rd_cam_holder;
  engine::object_ref down_up_gui;
  engine::ref<engine::text_mesh> canon_degree, ammo_gui, distance_gui, vehicle_ration, reload_status, ammo_status, speed_gui;
  int which_weapon = 0;
  bool Ammo_40mm = false, Ammo_machine_gun = false, Ammo_anti_tank_rocket = false;
  int _40mm_max_magazine = 0, _40mm_stored_bullets = 0, _40mm_magazine_current = 0;
  float _40mm_firerate = 0;
  int machine_gun_max_magazine = 0, machine_gun_stored_bullets = 0, machine_gun_current = 0;
  float machine_gunfirerate = 0;
  engine::object_ref machine_gun_point;
  engine::object_ref machine_gun_muzzle;
  engine::audio_clip machine_gun_shoot;
  engine::object_ref Anti_tank_rocket;
  int Anti_tank_rocket_max_magazine = 0, Anti_tank_rocket_stored_bullets = 0, Anti_tank_rocket_current = 0;
  engine::object_ref Rocket_slot_1, Rocket_slot_2, Rocket_slot_3, Rocket_slot_4;
  bool Rocket_slot_1_bool = false, Rocket_slot_2_bool = false, Rocket_slot_3_bool = false, Rocket_slot_4_bool = false;
  std::vector<engine::object_ref> all_rockets_loaded;  // four, slot 1 first
  engine::object_ref aim_point_rocket;
  engine::object_ref rocket_aim;
  engine::object_ref shoot_handle;

  // Weapons, run-time state.
  bool _40mm_full_auto = false, machine_gun_full_auto = false;
  bool switched_weapon = false;
  float saved_a = 0;
  float canon_stable = 0;
  float saved_canon_degree = 0;
  engine::vec3 _3rd_aim_canon_point{}, _3rd_camera_point{};
  float a = 0;
  float dis = 0;
  bool button_shoot = false, key_reload = false;
  bool in_shoot = false, finished_shoot = false;
  engine::routine_handle shooting_routine;
  bool in_reload = false, finished_reload_in_reload = false;
  engine::routine_handle reloading;
  bool released_rocket = false;

  vehicle_kind kind() const override { return vehicle_kind::eight_wheeler; }
  int seat_count() const override { return 4; }
  seat_fields seat(int index) override;

  void enter_vehicle(engine::game_object& player, int Skin_ID) override { board(player, Skin_ID); }
  void Driver() override;

  void on_enable() override;
  /// The physics pass, every fixed step, driven or not.
  void fixed_update() override;

  // The driver's weapon steps, in the order Driver() runs them.
  void switch_weapon();
  /// canon_stable = n(a) - n(b), saved_a = n(a), with n(x) = x - 360 above 180.
  void convert_euler(float a_, float b_);
  void shooting();
  void Input_checking();
  void aim_turret();
  void _8x8_gui();
  engine::routine shoot_execute();
  engine::routine reload_start();

  static constexpr float motor_cutoff = 80;
  static constexpr engine::vec3 centre_of_mass{-1.142f, 0.002f, -0.61f};
  static constexpr engine::vec3 lift{0, 0.1f, 0};
  static constexpr int machine_gun_damage = 900;
  static constexpr float machine_gun_spread = 0.01f;
  static constexpr float reload_seconds = 3;
  static constexpr int sight_layer = 8;

 protected:
  void driver_seat_given() override;

 private:
  void select(int weapon);
  /// The selected weapon by its flag: 1 grenade cannon, 2 machine gun, 3 rockets, 0 none.
  int selected() const { return Ammo_40mm ? 1 : Ammo_machine_gun ? 2 : Ammo_anti_tank_rocket ? 3 : 0; }
  void show_status(const char* text);
  bool& slot_flag(int k);  // k = 1..4
  engine::object_ref& slot(int k);
  /// The selected weapon's magazine and store, for the displays.
  void selected_counts(int& magazine, int& store) const;
  /// Copies Audio_holder at `at`'s position with the vehicle's rotation, plays `c` and parents it to `at`.
  void play_at(const engine::object_ref& at, const engine::audio_clip& c, float max_distance);
  /// Copies a muzzle flash template at `point` and makes it follow the point.
  void flash_at(const engine::object_ref& flash, const engine::object_ref& point);
  /// One round of the grenade cannon: projectile, flash and sound at the muzzle.
  void fire_cannon();
  /// One machine-gun shot through the shot queue along the sight, spread by at most 0.01.
  void fire_machine_gun();
  void trace_weapon(const char* action, const char* weapon);
};

/// The display name of a weapon number (1 to 3), "" otherwise.
const char* weapon_name(int which_weapon);

}  // namespace game
