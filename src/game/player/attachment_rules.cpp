/*
 * Holds the gun-by-attachment table and the lookups over it. Accepted keys are bit sets, one bit
 * per attachment_key, so a row answers a query with a mask test. A caller turns a pickup's name
 * into a key, finds the gun's row, asks accepts, and can then pass both to plan_attachment.
 */
#include "game/player/attachment_rules.h"

namespace game {

namespace {

using enum attachment_key;
constexpr key_set rail_four = detail::rail_keys;
// Every rail key except lamp_a.
constexpr key_set rail_three = key_bit(lamp_laser_b) | key_bit(laser_a) | key_bit(lamp_laser_a);
constexpr key_set all_sights = detail::sight_keys;
constexpr key_set buzzsub_sights = all_sights & ~key_bit(scope_c);
constexpr key_set red_dots_abc = key_bit(red_dot_a) | key_bit(red_dot_b) | key_bit(red_dot_c);
constexpr key_set red_dot = key_bit(red_dot_a);
constexpr key_set acd = detail::suppressor_keys;
constexpr auto A = rail_rule::two_mounts;
constexpr auto B = rail_rule::one_mount;
constexpr auto no_rail = rail_rule::none;
constexpr auto holders = extra_flags::equipment_holders;
constexpr auto irons = extra_flags::iron_sights;
constexpr auto plain = extra_flags::none;

// Gun x key: which keys each gun accepts and by which rail rule.
constexpr std::array<acceptance_row, 18> table{{
    {"Assault57", "assault57", rail_four, A, all_sights, acd, false, holders},
    {"auge", "auge", rail_four, A, 0, acd, false, plain},
    {"buzzsub", "buzzsub", rail_four, B, buzzsub_sights, 0, false, plain},
    {"clustersub", "clustersub", rail_four, B, red_dots_abc, 0, true, plain},
    {"lock", "lock_", rail_three, B, red_dot, acd, false, plain},
    {"machine_gun", "machine_gun", rail_four, A, all_sights, acd, false, plain},
    {"mkb16", "mkb16", rail_four, A, all_sights, acd, false, irons},
    {"nsp", "nsp", rail_three, B, red_dot, acd, false, plain},
    {"old_pistol", "old_pistol", rail_three, B, red_dot, acd, false, plain},
    {"pistol", "pistol9", rail_three, B, red_dot, acd, false, plain},
    {"pumpgun_a", "pumpgun_a", rail_four, B, all_sights, 0, false, plain},
    {"rp9", "rp9", rail_three, B, all_sights, acd, false, plain},
    {"sce5", "sce5", rail_four, A, all_sights, acd, false, plain},
    {"scorp6", "scorp6", rail_three, B, 0, acd, false, plain},
    {"streetsub", "streetsub", 0, no_rail, 0, acd, false, plain},
    {"sturmgewehr46", "sturmgewehr46", rail_three, B, all_sights, acd, false, plain},
    {"submachine5", "submachine5", 0, no_rail, all_sights, acd, false, plain},
    {"tarusk", "tarusk", rail_four, A, all_sights, acd, false, irons},
}};

}  // namespace

bool acceptance_row::accepts(attachment_key k) const {
  // Suppressor_b is in none of the three masks, so the row's flag alone decides it.
  if (k == Suppressor_b) return integral_suppressor;
  // For streetsub, rail and sights are 0, so only suppressor_a, suppressor_c and suppressor_d
  // pass.
  return ((rail | sights | suppressors) & key_bit(k)) != 0;
}

std::optional<attachment_key> attachment_key_named(std::string_view key) {
  // The index becomes the enum value, so the name array must keep the enum's order: "laser_a" is
  // found at 2 and gives laser_a. The match is exact, including case.
  for (std::size_t i = 0; i < attachment_key_names.size(); ++i)
    if (attachment_key_names[i] == key) return static_cast<attachment_key>(i);
  return std::nullopt;
}

std::span<const acceptance_row> acceptance_table() { return table; }

const acceptance_row* acceptance_for(std::string_view gun_key) {
  // Matches the roster key, not the component name: "lock" finds a row, "lock_" does not. The
  // pointer refers to static data and stays valid.
  for (const auto& r : table)
    if (r.gun_key == gun_key) return &r;
  return nullptr;
}

}  // namespace game
