#pragma once
// The player's weapon roster: the thirty carried weapons in roster order, each with its pickup key,
// the type of its weapon component, and the names of the controller fields that hold its drop
// template, carried object and icon (and, for the eighteen guns that take attachments, the
// carried-gun flag and the flag object). The controller declares those fields from this table.
#include <array>
#include <span>
#include <string_view>

namespace game {

/// How the ammunition line shows a weapon's counters (m = magazine_current, s = stored_bullets).
enum class ammo_form {
  magazine_and_reserve,  // m " / " s
  magazine_twice,        // m " / " m (the blast set, the grenade)
  melee,                 // " & "
};

struct roster_row {
  std::string_view key;          // equipment.ID of the weapon's pickup, and Drop's key
  std::string_view component;    // the weapon component's type
  std::string_view drop;         // drop template field
  std::string_view active;       // carried object field
  std::string_view icon;         // head-up icon field
  std::string_view flag;         // carried-gun flag field ("" for a weapon without one)
  std::string_view flag_object;  // flag object field ("" likewise)
  ammo_form ammo;

  bool has_flag() const { return !flag.empty(); }
};

inline constexpr std::size_t roster_size = 30;
std::span<const roster_row, roster_size> weapon_roster();
/// Roster index of the weapon whose pickup key is `key`, or -1.
int roster_index(std::string_view key);

/// Attachment keys that have a pickup template on the controller, in the order Drop tests them.
inline constexpr std::array<std::string_view, 15> attachment_drop_keys{
    "lamp_a",    "lamp_laser_b", "laser_a",   "lamp_laser_a", "red_dot_a",    "red_dot_b",    "red_dot_c",   "red_dot_d",
    "red_dot_e", "scope_a",      "scope_b",   "scope_c",      "suppressor_a", "suppressor_c", "suppressor_d"};

}  // namespace game
