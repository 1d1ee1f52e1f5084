#pragma once
// The attachment pickup rules: which attachment keys each of the eighteen attachment-taking guns
// accepts, and by which rule a new attachment displaces the mounted ones. The acceptance table is
// data (attachment_rules.cpp); the controller's picking_up applies it.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace game {

/// Attachment pickup keys, in the order the rules test and drop them.
enum class attachment_key : std::uint8_t {
  lamp_a,
  lamp_laser_b,
  laser_a,
  lamp_laser_a,
  red_dot_a,
  red_dot_b,
  red_dot_c,
  red_dot_d,
  red_dot_e,
  scope_a,
  scope_b,
  scope_c,
  suppressor_a,
  suppressor_c,
  suppressor_d,
  Suppressor_b,
  count
};
inline constexpr std::array<std::string_view, static_cast<std::size_t>(attachment_key::count)> attachment_key_names{
    "lamp_a",    "lamp_laser_b", "laser_a",   "lamp_laser_a", "red_dot_a",    "red_dot_b",    "red_dot_c",    "red_dot_d",
    "red_dot_e", "scope_a",      "scope_b",   "scope_c",      "suppressor_a", "suppressor_c", "suppressor_d", "Suppressor_b"};
std::optional<attachment_key> attachment_key_named(std::string_view key);

using key_set = std::uint32_t;
constexpr key_set key_bit(attachment_key k) { return key_set{1} << static_cast<int>(k); }

/// How a rail pickup displaces what is mounted.
enum class rail_rule {
  none,
  two_mounts,  // A: mount 1 "lamp_a" / "lamp_laser_b", mount 2 "laser_a" / "lamp_laser_a"
  one_mount,   // B: every mounted rail attachment is dropped
};

/// Flags a rule writes besides the mount flags.
enum class extra_flags {
  none,
  equipment_holders,  // rail pickup raises Equipment_holder_b_bool, sight pickup Equipment_holder_a_bool
  iron_sights,        // sight pickup clears front_sight_bool and back_sight_bool
};

struct acceptance_row {
  std::string_view gun_key;  // the roster key of the gun (its carried-gun flag's entry)
  std::string_view component;
  key_set rail;
  rail_rule rail_by;
  key_set sights;
  key_set suppressors;
  bool integral_suppressor;  // "Suppressor_b" by rule X
  extra_flags extra;

  bool accepts(attachment_key k) const;
};

/// The acceptance table, one row per attachment-taking gun, in roster order.
std::span<const acceptance_row> acceptance_table();
/// The row of the gun whose roster key is `gun_key`, or nullptr (a gun that takes no attachments).
const acceptance_row* acceptance_for(std::string_view gun_key);

/// What one accepted pickup does to the mount flags: the keys dropped (in order) and the flags
/// set and cleared. `mounted(k)` tells what the gun has mounted now.
struct attachment_change {
  std::array<attachment_key, 8> dropped{};
  int drop_count = 0;
  attachment_key mounted{};
  bool holder_a = false, holder_b = false;  // raise Equipment_holder_a_bool / _b_bool
  bool fold_irons = false;                  // clear front_sight_bool and back_sight_bool
};
template <class Mounted>
attachment_change plan_attachment(const acceptance_row& row, attachment_key k, Mounted mounted);

// ---- the rules --------------------------------------------------------------------------------------

namespace detail {
inline constexpr key_set rail_keys = key_bit(attachment_key::lamp_a) | key_bit(attachment_key::lamp_laser_b) |
                                     key_bit(attachment_key::laser_a) | key_bit(attachment_key::lamp_laser_a);
inline constexpr key_set sight_keys = key_bit(attachment_key::red_dot_a) | key_bit(attachment_key::red_dot_b) |
                                      key_bit(attachment_key::red_dot_c) | key_bit(attachment_key::red_dot_d) |
                                      key_bit(attachment_key::red_dot_e) | key_bit(attachment_key::scope_a) |
                                      key_bit(attachment_key::scope_b) | key_bit(attachment_key::scope_c);
inline constexpr key_set suppressor_keys =
    key_bit(attachment_key::suppressor_a) | key_bit(attachment_key::suppressor_c) | key_bit(attachment_key::suppressor_d);
}  // namespace detail

template <class Mounted>
attachment_change plan_attachment(const acceptance_row& row, attachment_key k, Mounted mounted) {
  using enum attachment_key;
  attachment_change c;
  c.mounted = k;
  auto drop = [&](attachment_key d) {
    if (mounted(d)) c.dropped[static_cast<std::size_t>(c.drop_count++)] = d;
  };
  const key_set b = key_bit(k);
  if (b & detail::rail_keys) {
    if (row.rail_by == rail_rule::two_mounts) {
      // The other key of the same mount goes; the other mount keeps what it holds.
      if (k == lamp_a) drop(lamp_laser_b);
      if (k == lamp_laser_b) drop(lamp_a);
      if (k == laser_a) drop(lamp_laser_a);
      if (k == lamp_laser_a) drop(laser_a);
    } else {
      for (auto d : {laser_a, lamp_laser_a, lamp_laser_b, lamp_a})
        if (row.rail & key_bit(d)) drop(d);
    }
    c.holder_b = row.extra == extra_flags::equipment_holders;
  } else if (b & detail::sight_keys) {
    for (auto d : {red_dot_a, red_dot_b, red_dot_c, red_dot_d, red_dot_e, scope_a, scope_b, scope_c})
      if (row.sights & key_bit(d)) drop(d);
    c.holder_a = row.extra == extra_flags::equipment_holders;
    c.fold_irons = row.extra == extra_flags::iron_sights;
  } else if (b & detail::suppressor_keys) {
    for (auto d : {suppressor_a, suppressor_c, suppressor_d})
      if (row.suppressors & key_bit(d)) drop(d);
  }
  return c;
}

}  // namespace game
