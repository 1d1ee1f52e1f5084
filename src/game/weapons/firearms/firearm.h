#pragma once
// The one firearm: every hand-held gun model is this component, configured by its row of the model
// table (firearm_models.h) and registered under the model's own type name. It mirrors the player's
// movement state every tick, reads "Fire1" and "Fire2", runs the fire gate and the fire and reload
// routines, shows its attachments and eases its aim camera. It never resolves a hit: every shot goes
// to the shot queue, and the kick is left in the controller's two spread fields.
#include <array>
#include <vector>

#include "game/subsystem_calls.h"
#include "game/weapons/firearms/firearm_models.h"
#include "platform/core/math.h"
#include "platform/scene/routine.h"
#include "platform/scene/assets.h"
#include "platform/scene/component.h"
#include "platform/scene/ref.h"

namespace engine {
class animator;
}

namespace game {

class vandrel_fps_controller;

/// Fire states named from `in_shoot` and `finished_shoot`.
enum class fire_state { ready, firing, held, stuck_empty };

class firearm : public engine::component, public weapon, public weapon_magazine, public attachment_mount {
 public:
  /// The model row of the registration that made this component (assault57's for one made in code).
  const firearm_model& model() const;

  // --- fields, in declaration order ---------------------------------------------------------------
  engine::object_ref shoot_handle;  // code: copied from the controller by start_weapon
  float Power_bolt = 0;
  engine::object_ref player;        // carries vandrel_fps_controller
  bool running = false, walking = false, walking_side = false, duck_walk = false, reload = false;
  bool _3rd_view = false;
  engine::vec3 _3rd_view_cam{};
  bool button_shoot = false;
  bool button_aim = false;
  bool cam_toggled = false;
  engine::object_ref Shoot_start_point;  // the muzzle point
  engine::object_ref muzzle;             // muzzle flash template
  bool in_shoot = false;
  bool full_auto = false;
  float firerate = 0;
  bool finished_shoot = false;
  engine::audio_clip silence_shoot_sound;
  engine::audio_clip shoot_sound;
  int Joule = 0;
  float vertical_force = 0;
  float horizontal_force = 0;
  float spread_height = 0;
  float current_spread = 0;
  int magazine_max = 0;
  // magazine_current, stored_bullets: weapon_magazine
  engine::audio_clip reload_unempty, reload_empty;
  bool in_reload = false;
  float reload_time = 0;
  bool finished_reload_in_reload = false;
  engine::object_ref Clip_on_point;  // sound object template
  engine::object_ref Cam;            // first-person aim camera node
  engine::ref<engine::animator> ani;
  engine::vec3 idle_cam{}, aim_cam{}, run_cam{};
  /// Camera positions per sight (`red_dot_a_cam` ... `scope_c_cam`), indexed by attachment.
  std::array<engine::vec3, attachment_count> sight_cam{};
  /// The sights' extra objects (`red_dot_c_cam_obj`, ...), indexed by attachment.
  std::array<engine::object_ref, attachment_count> sight_cam_obj{};
  /// Mount flags (`lamp_a_bool`, ...), indexed by attachment.
  std::array<bool, attachment_count> mounted{};
  engine::object_ref Equipment_holder_a, Equipment_holder_b;
  /// Attachment models (`lamp_a`, ...), indexed by attachment.
  std::array<engine::object_ref, attachment_count> attachment_object{};
  engine::vec3 shoot_origin_none_suppressor{}, shoot_origin_suppressor{};
  bool scope = false;
  bool Equipment_holder_a_bool = false, Equipment_holder_b_bool = false;
  engine::object_ref bullet_shell;         // casing template
  engine::object_ref Bullet_shell_output;  // ejection port
  engine::vec3 Bullet_shell_output_position{};

  // --- fields of single models --------------------------------------------------------------------
  engine::object_ref equipment_folder, scope_camera_auge, scope_camera_hunter_rifle;
  engine::object_ref Equipment_holder, scope_holder;
  engine::object_ref sight_a, sight_b, front_sight, back_sight;
  float sight_a_rot_on_scope = 0, sight_b_rot_on_scope = 0;
  bool front_sight_bool = false, back_sight_bool = false;
  engine::vec3 shoot_origin{};
  engine::object_ref suppressor_clustersub;
  bool suppressor_clusterSub_bool = false;
  engine::vec3 shoot_origin_suppresor{};
  std::array<engine::object_ref, 12> belt{};  // machine_gun bullet_1 ... bullet_12
  engine::audio_clip reload_audio;
  std::array<engine::object_ref, 6> bullet_heads{};  // revolver bullet_head_a ... bullet_head_f
  std::vector<engine::object_ref> Bullet_bodies;
  engine::object_ref Insert_bullets, Insert_bullets_holder;
  engine::object_ref bullet_mesh;  // pellet guns: the shell in the hand
  engine::audio_clip pump_sound, reload_sound;
  bool cool_down_shoot = false;

  // --- hooks --------------------------------------------------------------------------------------
  void start() override { start_weapon(); }
  void on_enable() override;
  void update() override;
  void fixed_update() override;

  // --- the weapon contract ------------------------------------------------------------------------
  void start_weapon() override;
  void weapon_tick() override;
  void Input_Status() override;
  void turn_off_weapon() override;
  void cam_equipment() override;
  weapon_magazine* magazine() override { return this; }
  bool* mount_flag(std::string_view flag) override;
  void change_equipment() override;

  // --- operations ---------------------------------------------------------------------------------
  void bullet_drop();
  /// One pellet of a pellet gun's load.
  void shoot_raycast();
  fire_state state() const;
  /// A suppressor flag of the model's muzzle slot is set.
  bool suppressed() const;
  bool aiming() const { return button_aim; }

 private:
  engine::routine shoot();
  engine::routine shoot_pellets();
  engine::routine reload_start();
  engine::routine reload_belt();
  engine::routine reload_cylinder();
  engine::routine reload_shell();
  void start_shoot();
  void start_reload();
  vandrel_fps_controller* controller() const;
  void set_state(int value);
  void blend_cam(engine::vec3 target);
  /// The sound-object procedure: a copy of Clip_on_point at the muzzle point, playing `clip`.
  engine::game_object* play_sound(const engine::audio_clip& clip, float reach);
  void spawn_flash();
  void register_shot(float ox, float oy);
  void write_kick();
  void move_cartridges();
  void rifle_poses();
  void pistol_poses();
  void pellet_gate_and_poses();
  void reload_request();
  void fold_iron_sights();
  void set_muzzle_point(engine::vec3 local);
  void show(const engine::object_ref& o, bool on);
  void trace_fire();

  mutable const firearm_model* model_ = nullptr;
};

}  // namespace game
