/*
 * Keeps the gun models as one compile-time table and gives two ways in: the whole list, and a
 * search by type name. Nothing is built or copied at run time, so callers hold views of and
 * pointers into the same rows for as long as the program runs. A row sets what it needs, in the
 * order firearm_model declares its members, as designated initializers require, and leaves the
 * rest to the member defaults. The row count is part of the array type: too many rows do not
 * compile, while too few leave default rows with a blank type name at the end.
 */
#include "game/weapons/firearms/firearm_models.h"

namespace game {

namespace {

using namespace slots;
using cam = camera_variant;

// Whatever a row leaves at its default is as `assault57` has it.
constexpr std::array<firearm_model, 23> models{{
    {.type = "assault57", .key = "Assault57", .state_parameter = "assault57", .bolt_step = 0.03f,
     .reload_partly = 1.2581f, .reload_empty = 1.79968f, .reach = 100, .reach_suppressed = 100,
     .light = light_four, .sight = sights_eight, .muzzle = suppressors_all, .shown_parts = parts::holders_a_b,
     .start_state_zero = true, .turn_off_state = false},
    {.type = "auge", .key = "auge", .state_parameter = "auge", .bolt_step = 0.03f, .reload_partly = 1.708f,
     .reload_empty = 1.958f, .reach = 100, .reach_suppressed = 100, .light = light_four, .muzzle = suppressors_acd,
     .camera = cam::plain, .shown_parts = parts::equipment_folder | parts::scope_camera_auge,
     .start_state_zero = true, .turn_off_state = false, .change_ends_with_camera = true},
    {.type = "buzzsub", .key = "buzzsub", .state_parameter = "buzzsub", .bolt_step = 0.03f,
     .reload_partly = 1.2581f, .reload_empty = 1.79968f, .reach = 50, .light = light_four, .sight = sights_seven,
     .camera = cam::seven_sights, .shown_parts = parts::equipment_folder | parts::sight_pair,
     .irons = iron_sights::buzzsub, .muzzle_point = muzzle_rule::shoot_origin, .change_ends_with_camera = true},
    {.type = "clusterShotgun", .key = "clusterShotgun", .vocab = vocabulary::pellet,
     .state_parameter = "clustershotgun", .bolt_step = 0.03f, .reach = 50, .camera = cam::plain,
     .shown_parts = parts::shell_in_hand, .muzzle_point = muzzle_rule::shoot_origin, .turn_off_hides = false,
     .change_ends_with_camera = true, .fire = fire_routine::pellets_with_pump_pose,
     .reload = reload_routine::single_shell, .pellets = 15},
    {.type = "clustersub", .key = "clustersub", .state_parameter = "clustersub", .bolt_step = 0.1f,
     .reload_partly = 1.249f, .reload_empty = 1.499f, .reach = 50, .reach_suppressed = 50, .light = light_four,
     .sight = sights_seven, .camera = cam::seven_sights,
     .shown_parts = parts::equipment_folder | parts::scope_holder, .muzzle_point = muzzle_rule::integral,
     .change_ends_with_camera = true},
    {.type = "hunter_rifle", .key = "hunter_rifle", .state_parameter = "hunter_rifle", .bolt_step = 0.3f,
     .reload_partly = 1.708f, .reload_empty = 1.708f, .reach = 100, .camera = cam::plain,
     .shown_parts = parts::scope_camera_hunter_rifle, .muzzle_point = muzzle_rule::shoot_origin,
     .start = start_steps::cam_equipment_only, .reload = reload_routine::always_partly},
    {.type = "lock_", .key = "lock", .state_parameter = "lock", .bolt_step = 0.045f, .reload_partly = 1.374f,
     .reload_empty = 1.874f, .reach = 100, .reach_suppressed = 100, .light = light_four, .sight = single_red_dot,
     .muzzle = suppressors_acd, .camera = cam::single_red_dot, .change_ends_with_camera = true,
     .reload_clears_in_shoot = true},
    {.type = "machine_gun", .key = "machine_gun", .state_parameter = "machine_gun", .bolt_step = 0.03f,
     .reload_partly = 2.415f, .reload_empty = 2.415f, .reach = 100, .reach_suppressed = 100, .light = light_four,
     .sight = sights_eight, .muzzle = suppressors_all, .mac10_flag_only = true,
     .shown_parts = parts::equipment_folder | parts::belt, .reload = reload_routine::belt,
     .dry_trigger_pose = true},
    {.type = "mkb16", .key = "mkb16", .state_parameter = "mkb16", .bolt_step = 0.035f, .reload_partly = 1.416f,
     .reload_empty = 1.833f, .reach = 100, .reach_suppressed = 100, .light = light_four, .sight = sights_eight,
     .muzzle = suppressors_all, .shown_parts = parts::equipment_folder | parts::front_back_sights,
     .irons = iron_sights::mkb16},
    {.type = "nsp", .key = "nsp", .vocab = vocabulary::pistol, .state_parameter = "nsp", .bolt_step = 0.045f,
     .reload_partly = 1.374f, .reload_empty = 0.999f, .reach = 100, .reach_suppressed = 100, .light = light_four,
     .sight = single_red_dot, .muzzle = suppressors_acd, .camera = cam::single_red_dot,
     .change_ends_with_camera = true, .reload_clears_in_shoot = true},
    {.type = "old_pistol", .key = "old_pistol", .vocab = vocabulary::pistol, .state_parameter = "old_pistol",
     .bolt_step = 0.045f, .reload_partly = 1.374f, .reload_empty = 1.166f, .reach = 100, .reach_suppressed = 100,
     .light = light_three, .sight = single_red_dot, .muzzle = suppressors_acd, .camera = cam::single_red_dot,
     .shown_parts = parts::equipment_holder, .reload_clears_in_shoot = true},
    {.type = "pistol9", .key = "pistol", .vocab = vocabulary::pistol, .state_parameter = "pistol9",
     .bolt_step = 0.045f, .reload_partly = 1.374f, .reload_empty = 1.166f, .reach = 100, .reach_suppressed = 100,
     .light = light_three, .sight = single_red_dot, .muzzle = suppressors_acd, .camera = cam::single_red_dot,
     .reload_clears_in_shoot = true},
    {.type = "pumpgun_a", .key = "pumpgun_a", .vocab = vocabulary::pellet, .state_parameter = "pumpgun_a",
     .bolt_step = 0.05f, .reach = 50, .light = light_four, .sight = sights_eight, .shown_parts = parts::shell_in_hand,
     .muzzle_point = muzzle_rule::shoot_origin, .change_ends_with_camera = true,
     .fire = fire_routine::pellets_with_pump_pose, .reload = reload_routine::shells, .pellets = 7},
    {.type = "revolver", .key = "revolver", .state_parameter = "revolver", .bolt_step = 0.06f, .reach = 100,
     .camera = cam::plain, .shown_parts = parts::cylinder, .muzzle_point = muzzle_rule::start_only,
     .start = start_steps::none, .turn_off_hides = false, .reload = reload_routine::cylinder, .casing = false,
     .reload_clears_in_shoot = true},
    {.type = "rp9", .key = "rp9", .tick = tick_slot::physics, .state_parameter = "rp9", .bolt_step = 0.07f,
     .reload_partly = 1.62474f, .reload_empty = 2.2913f, .reach = 100, .reach_suppressed = 50,
     .light = light_four, .sight = sights_eight, .muzzle = suppressors_all},
    {.type = "russian_sniper", .key = "russian_sniper", .state_parameter = "russian_sniper", .bolt_step = 0.06f,
     .reload_partly = 1.541f, .reload_empty = 2.207f, .reach = 100, .camera = cam::plain,
     .shown_parts = parts::scope_camera_hunter_rifle, .muzzle_point = muzzle_rule::shoot_origin,
     .start = start_steps::cam_equipment_only, .kick = false},
    {.type = "sce5", .key = "sce5", .vocab = vocabulary::pistol, .state_parameter = "sce5", .bolt_step = 0.05f,
     .reload_partly = 1.249f, .reload_empty = 1.583f, .reach = 100, .reach_suppressed = 100, .light = light_four,
     .sight = sights_eight, .muzzle = suppressors_acd, .shown_parts = parts::sight_pair, .irons = iron_sights::sce5,
     .reload_clears_in_shoot = true},
    {.type = "scorp6", .key = "scorp6", .vocab = vocabulary::pistol, .state_parameter = "scorp6", .bolt_step = 0.04f,
     .reload_partly = 1.458f, .reload_empty = 2.124f, .reach = 100, .reach_suppressed = 100, .light = light_three,
     .muzzle = suppressors_acd, .camera = cam::plain, .reload_clears_in_shoot = true},
    {.type = "shotgun3", .key = "shotgun3", .vocab = vocabulary::pellet, .state_parameter = "shotgun3",
     .bolt_step = 0.05f, .reach = 50, .camera = cam::plain, .shown_parts = parts::shell_in_hand,
     .muzzle_point = muzzle_rule::shoot_origin, .turn_off_hides = false, .change_ends_with_camera = true,
     .fire = fire_routine::pellets, .reload = reload_routine::shells, .pellets = 10},
    {.type = "streetsub", .key = "streetsub", .tick = tick_slot::physics, .state_parameter = "streetsub",
     .bolt_step = 0.05f, .reload_partly = 1.499f, .reload_empty = 1.958f, .reach = 100, .reach_suppressed = 50,
     .muzzle = suppressors_acd, .camera = cam::plain},
    {.type = "sturmgewehr46", .key = "sturmgewehr46", .tick = tick_slot::physics, .state_parameter = "sturmgewehr46",
     .bolt_step = 0.1f, .reload_partly = 1.499f, .reload_empty = 2.0f, .reach = 100, .reach_suppressed = 50,
     .light = light_four, .sight = sights_eight, .muzzle = suppressors_acd, .shown_parts = parts::sight_pair,
     .irons = iron_sights::sturmgewehr46},
    {.type = "submachine5", .key = "submachine5", .tick = tick_slot::physics, .state_parameter = "submachine5",
     .bolt_step = 0.04f, .reload_partly = 1.583f, .reload_empty = 1.916f, .reach = 100, .reach_suppressed = 50,
     .light = light_four, .sight = sights_eight, .muzzle = suppressors_acd},
    {.type = "tarusk", .key = "tarusk", .state_parameter = "tarusk", .bolt_step = 0.05f, .reload_partly = 1.791f,
     .reload_empty = 2.166f, .reach = 100, .reach_suppressed = 100, .light = light_four, .sight = sights_eight,
     .muzzle = suppressors_all, .shown_parts = parts::front_back_sights, .irons = iron_sights::tarusk},
}};

}  // namespace

// Hands out a view, not a copy: the array converts to a span over its 23 rows, assault57 first and
// tarusk last. The rows have static storage, so the span stays valid after the call and a
// reference to one of its elements can be kept. register_firearms_components() walks this view and
// registers one type per row, so a row added to the table becomes a registered type with no second
// list to extend, and the order of the table is the order of registration.
std::span<const firearm_model> firearm_models() { return models; }

// Compares against type, never against key, and the two differ in some rows: "lock_" finds the row
// whose key is "lock", while "lock" itself finds nothing, and "pistol9" is found where its key
// "pistol" is not. The match is exact and case-sensitive, so "Assault57", the key of the first
// row, fails where "assault57" succeeds. The search takes at most 23 comparisons, and the pointer
// it returns can be kept, as the row lasts as long as the program.
const firearm_model* find_firearm_model(std::string_view type) {
  // The loop variable has to be a reference: the address returned below must be that of the row in
  // the table, and with a copy it would point at a local that is gone once the function returns.
  // The first match ends the search, so of two rows with the same type the later one could not be
  // reached from here, although firearm_models() would still list both. Type names therefore have
  // to be unique.
  for (const auto& m : models)
    if (m.type == type) return &m;
  // Reached only when no row matched, so a null result means an unknown type name. Callers have to
  // test for it before reading the row. There is no fallback to a default model here, so a caller
  // that wants assault57's settings for an unknown name has to pick that row itself.
  return nullptr;
}

}  // namespace game
