#pragma once
// The firearm model table: one row per gun model, everything in which a model differs from
// `assault57`. The one `firearm` implementation reads its row; each row is registered under its
// own type name with the field set the row needs.
#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace game {

/// Attachments a firearm can show, in the order change_equipment() shows them: light slot and
/// muzzle slot first (each clears `scope`), the sights last (each sets it).
enum attachment : int {
  lamp_a,
  lamp_laser_a,
  lamp_laser_b,
  laser_a,
  suppressor_a,
  suppressor_mac10,
  suppressor_c,
  suppressor_d,
  red_dot_a,
  red_dot_b,
  red_dot_c,
  red_dot_d,
  red_dot_e,
  scope_a,
  scope_b,
  scope_c,
  attachment_count
};

/// The field name of each attachment's object (and, with "_bool", of its mount flag).
inline constexpr std::array<std::string_view, attachment_count> attachment_names{
    "lamp_a",       "lamp_laser_a",     "lamp_laser_b", "laser_a",      "suppressor_a", "suppressor_mac10",
    "suppressor_c", "suppressor_d",     "red_dot_a",    "red_dot_b",    "red_dot_c",    "red_dot_d",
    "red_dot_e",    "scope_a",          "scope_b",      "scope_c"};

using attachment_set = std::uint32_t;
constexpr attachment_set bit(attachment a) { return attachment_set{1} << a; }
constexpr bool has(attachment_set s, attachment a) { return (s & bit(a)) != 0; }

namespace slots {
constexpr attachment_set light_four = bit(lamp_a) | bit(lamp_laser_a) | bit(lamp_laser_b) | bit(laser_a);
constexpr attachment_set light_three = bit(lamp_laser_a) | bit(lamp_laser_b) | bit(laser_a);
constexpr attachment_set sights_seven =
    bit(red_dot_a) | bit(red_dot_b) | bit(red_dot_c) | bit(red_dot_d) | bit(red_dot_e) | bit(scope_a) | bit(scope_b);
constexpr attachment_set sights_eight = sights_seven | bit(scope_c);
constexpr attachment_set single_red_dot = bit(red_dot_a);
constexpr attachment_set suppressors_acd = bit(suppressor_a) | bit(suppressor_c) | bit(suppressor_d);
constexpr attachment_set suppressors_all = suppressors_acd | bit(suppressor_mac10);
constexpr attachment_set sights = sights_eight;
constexpr attachment_set suppressors = suppressors_all;
}  // namespace slots

/// Sights whose model has an extra object shown with it (`<sight>_cam_obj`).
constexpr attachment_set sights_with_extra_object =
    bit(red_dot_c) | bit(red_dot_e) | bit(scope_a) | bit(scope_b) | bit(scope_c);

enum class tick_slot { frame, physics };
enum class vocabulary { rifle, pistol, pellet };
enum class camera_variant { full, seven_sights, plain, single_red_dot };

/// Where change_equipment() puts the muzzle point.
enum class muzzle_rule {
  suppressor_origins,  // shoot_origin_suppressor with a suppressor, else shoot_origin_none_suppressor
  shoot_origin,        // always shoot_origin
  integral,            // clustersub: shoot_origin_suppresor with "Suppressor_b", else shoot_origin
  start_only,          // revolver: shoot_origin, set by start_weapon; change_equipment never runs
};

/// The five iron-sight layouts that fold or hide when a sight is mounted.
enum class iron_sights { none, tarusk, mkb16, sturmgewehr46, sce5, buzzsub };

/// What start_weapon() runs besides copying `shoot_handle` and `_3rd`.
enum class start_steps { change_equipment, cam_equipment_only, none };

/// The fire routine a model runs.
enum class fire_routine { magazine, pellets_with_pump_pose, pellets };
/// The reload routine a model runs.
enum class reload_routine { magazine, always_partly, belt, cylinder, shells, single_shell };

/// Parts a model shows from start_weapon() to turn_off_weapon() (bits).
namespace parts {
constexpr std::uint32_t equipment_folder = 1u << 0;
constexpr std::uint32_t scope_camera_auge = 1u << 1;
constexpr std::uint32_t scope_camera_hunter_rifle = 1u << 2;
constexpr std::uint32_t holders_a_b = 1u << 3;        // assault57's Equipment_holder_a / _b
constexpr std::uint32_t equipment_holder = 1u << 4;   // old_pistol's Equipment_holder
constexpr std::uint32_t scope_holder = 1u << 5;       // clustersub
constexpr std::uint32_t sight_pair = 1u << 6;         // sight_a, sight_b
constexpr std::uint32_t front_back_sights = 1u << 7;  // front_sight, back_sight
constexpr std::uint32_t belt = 1u << 8;               // machine_gun bullet_1 ... bullet_12
constexpr std::uint32_t cylinder = 1u << 9;           // revolver heads, bodies, loader
constexpr std::uint32_t shell_in_hand = 1u << 10;     // pellet guns' bullet_mesh
}  // namespace parts

struct firearm_model {
  // --- core -------------------------------------------------------------------------------------
  std::string_view type;                  // registered type name
  std::string_view key;                   // the weapon pickup's ID
  tick_slot tick = tick_slot::frame;
  vocabulary vocab = vocabulary::rifle;
  std::string_view state_parameter;       // the animator integer named after the model
  float bolt_step = 0.03f;                // per-tick fall of Power_bolt
  float reload_partly = 0, reload_empty = 0;  // seconds (0 for the routines that time themselves)
  float reach = 100, reach_suppressed = 0;    // hearing distance of the shot (0: no suppressed shot)
  // --- attachments and camera -------------------------------------------------------------------
  attachment_set light = 0, sight = 0, muzzle = 0;
  bool mac10_flag_only = false;           // suppressor_mac10_bool counts, but there is no model
  camera_variant camera = camera_variant::full;
  std::uint32_t shown_parts = 0;
  iron_sights irons = iron_sights::none;
  muzzle_rule muzzle_point = muzzle_rule::suppressor_origins;
  // --- start and put-away -----------------------------------------------------------------------
  start_steps start = start_steps::change_equipment;
  bool start_state_zero = false;          // start_weapon sets the state parameter to 0
  bool turn_off_state = true;             // turn_off_weapon sets the state parameter to -1
  bool turn_off_hides = true;             // turn_off_weapon hides attachments, mounts and parts
  bool change_ends_with_camera = false;   // change_equipment ends with one cam_equipment()
  // --- named special cases ----------------------------------------------------------------------
  fire_routine fire = fire_routine::magazine;
  reload_routine reload = reload_routine::magazine;
  int pellets = 1;                        // shots per pull
  bool kick = true;                       // false: the kick is drawn and never written
  bool casing = true;                     // false: no casing is ejected
  bool reload_clears_in_shoot = false;    // the reload's end also clears in_shoot
  bool dry_trigger_pose = false;          // trigger on an empty magazine shows idle / aim

  bool has_suppressed_shot() const { return reach_suppressed > 0; }
  attachment_set shown() const { return light | sight | muzzle; }
};

/// Every model, in the order of the firearm roster.
std::span<const firearm_model> firearm_models();
/// The row registered under `type`, or nullptr.
const firearm_model* find_firearm_model(std::string_view type);

}  // namespace game
