// docs/weapons.md holds the model table and the roster as the code has them: the tables are
// written here from the code and must appear in the page letter for letter.
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/player/weapon_roster.h"
#include "game/weapons/firearms/firearm_models.h"

namespace {

// The path is taken from the source directory, so the working directory does not matter. A file
// that cannot be opened gives an empty string, and the searches in the test then fail.
std::string slurp(const std::string& path) {
  std::ifstream in(std::string(SANDBOX_SOURCE_DIR) + "/" + path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Stream formatting drops trailing zeros, so 0.4f reads "0.4" and 3.0f reads "3", where
// std::to_string would give "0.400000". The page must use the same form.
std::string num(float v) {
  std::ostringstream o;
  o << v;
  return o.str();
}

const char* vocab_name(game::vocabulary v) {
  // No default case, so a compiler can warn when an enumerator is added without a name here. The
  // "?" is reached only by a value outside the list.
  switch (v) {
    case game::vocabulary::rifle: return "rifle";
    case game::vocabulary::pistol: return "pistol";
    case game::vocabulary::pellet: return "pellet";
  }
  return "?";
}

// Only the first two routines print times from the model. The belt and shell times are literals,
// so a change to those timings has to be made here and in the page by hand.
std::string reload_text(const game::firearm_model& m) {
  switch (m.reload) {
    case game::reload_routine::magazine: return num(m.reload_partly) + " / " + num(m.reload_empty);
    case game::reload_routine::always_partly: return num(m.reload_partly) + " always";
    case game::reload_routine::belt: return "2.415 + 2 (belt)";
    case game::reload_routine::cylinder: return "cylinder sequence";
    case game::reload_routine::shells: return "shell by shell, 0.929 each";
    case game::reload_routine::single_shell: return "shell by shell, 0.834 each";
  }
  return "?";
}

std::string core_table() {
  std::string t =
      "| Model | Pickup ID | Tick | Vocabulary, parameter | Bolt step | Reload partly filled / empty (s) | Shot reach |\n"
      "|---|---|---|---|---|---|---|\n";
  // Rows follow the order of firearm_models(), so reordering the models changes the expected page.
  // A row must keep the seven cells of the header above.
  for (const auto& m : game::firearm_models()) {
    t += "| `" + std::string(m.type) + "` | \"" + std::string(m.key) + "\" | " +
         (m.tick == game::tick_slot::frame ? "frame" : "physics") + " | " + vocab_name(m.vocab) + ", \"" +
         std::string(m.state_parameter) + "\" | " + num(m.bolt_step) + " | " + reload_text(m) + " | " + num(m.reach) +
         " / " + (m.has_suppressed_shot() ? num(m.reach_suppressed) : std::string("-")) + " |\n";
  }
  return t;
}

// Lists the attachments of a set between two enumerators, both included. It counts through them as
// integers and uses the same number as index into attachment_names, so the enumerators of a slot
// must be consecutive and the names in the same order. A set holding just the first and last of a
// range gives two names joined by ", ".
std::string slot_text(game::attachment_set set, int first, int last) {
  std::string out;
  int n = 0;
  for (int i = first; i <= last; ++i)
    if (game::has(set, static_cast<game::attachment>(i))) {
      out += std::string(out.empty() ? "" : ", ") + std::string(game::attachment_names[i]);
      ++n;
    }
  return n == 0 ? "none" : out;
}

std::string camera_name(game::camera_variant c) {
  switch (c) {
    case game::camera_variant::full: return "full";
    case game::camera_variant::seven_sights: return "seven sights";
    case game::camera_variant::plain: return "plain";
    case game::camera_variant::single_red_dot: return "single red dot";
  }
  return "?";
}

/// What else sets a model apart: parts it shows and its named special cases.
std::string differences(const game::firearm_model& m) {
  // The entries are joined in the order they are pushed, and the page is compared letter for
  // letter, so moving a line here changes the expected text. A model with the equipment_holder
  // part and no kick reads "Equipment_holder; no kick".
  std::vector<std::string> d;
  namespace p = game::parts;
  // shown_parts is a bit mask, so one model can add several of these entries.
  if (m.shown_parts & p::holders_a_b) d.push_back("mounts Equipment_holder_a / _b");
  if (m.shown_parts & p::equipment_holder) d.push_back("Equipment_holder");
  if (m.shown_parts & p::scope_holder) d.push_back("scope_holder");
  if (m.shown_parts & p::equipment_folder) d.push_back("equipment_folder");
  if (m.shown_parts & p::scope_camera_auge) d.push_back("built-in scope_camera_auge");
  if (m.shown_parts & p::scope_camera_hunter_rifle) d.push_back("built-in scope_camera_hunter_rifle");
  if (m.irons != game::iron_sights::none) d.push_back("folding iron sights");
  if (m.muzzle_point == game::muzzle_rule::integral) d.push_back("integral suppressor (\"Suppressor_b\")");
  if (m.mac10_flag_only) d.push_back("suppressor_mac10_bool without a model");
  if (m.reload == game::reload_routine::belt) d.push_back("belt bullet_1 ... bullet_12, reload_audio");
  if (m.reload == game::reload_routine::cylinder) d.push_back("cylinder heads, no casing");
  if (m.reload == game::reload_routine::always_partly) d.push_back("one reload time, state 5");
  // Pellet counts are shown for every fire routine except magazine. The pump pose routine
  // therefore adds two entries, the count here and the pause on the next line.
  if (m.fire != game::fire_routine::magazine) d.push_back(std::to_string(m.pellets) + " pellets a pull");
  if (m.fire == game::fire_routine::pellets_with_pump_pose) d.push_back("pump pose and 0.4 s pause");
  // Kick and the put-away state are the usual case, so the table mentions them only when they are
  // absent.
  if (!m.kick) d.push_back("no kick");
  if (m.dry_trigger_pose) d.push_back("dry-trigger pose");
  if (m.reload_clears_in_shoot) d.push_back("reload end clears in_shoot");
  if (m.start == game::start_steps::cam_equipment_only) d.push_back("start: cam_equipment only");
  if (m.start == game::start_steps::none) d.push_back("start: no change_equipment");
  if (m.start_state_zero) d.push_back("start: state 0");
  if (!m.turn_off_state) d.push_back("put away without state -1");
  if (m.change_ends_with_camera) d.push_back("change_equipment ends with cam_equipment");
  std::string out;
  // The separator goes before every entry but the first; a model with nothing special gets "-" so
  // that its cell is not blank.
  for (auto& x : d) out += std::string(out.empty() ? "" : "; ") + x;
  return out.empty() ? "-" : out;
}

std::string attachment_table() {
  std::string t = "| Model | Light slot | Sight slot | Muzzle slot | Camera | Parts and special cases |\n"
                  "|---|---|---|---|---|---|\n";
  // The three slots are ranges of one attachment enumeration. An attachment added outside these
  // ranges would not show up in the table.
  for (const auto& m : game::firearm_models())
    t += "| `" + std::string(m.type) + "` | " + slot_text(m.light, game::lamp_a, game::laser_a) + " | " +
         slot_text(m.sight, game::red_dot_a, game::scope_c) + " | " +
         slot_text(m.muzzle, game::suppressor_a, game::suppressor_d) + " | " + camera_name(m.camera) + " | " +
         differences(m) + " |\n";
  return t;
}

std::string roster_table() {
  std::string t = "| # | Key | Weapon component | Drop template | Carried object | Icon | Flag, flag object | Ammunition line |\n"
                  "|---|---|---|---|---|---|---|---|\n";
  // The number is the position in the roster counted from 1, so inserting a weapon renumbers all
  // rows after it.
  int n = 1;
  for (const auto& r : game::weapon_roster()) {
    // The cell shows the pattern of the line, with m for the magazine and s for the stored rounds.
    // Any form other than melee and magazine_twice falls through to the m and s pattern.
    const char* line = r.ammo == game::ammo_form::melee ? "\" & \""
                       : r.ammo == game::ammo_form::magazine_twice ? "m \" / \" m"
                                                                   : "m \" / \" s";
    t += "| " + std::to_string(n++) + " | \"" + std::string(r.key) + "\" | `" + std::string(r.component) + "` | `" +
         std::string(r.drop) + "` | `" + std::string(r.active) + "` | `" + std::string(r.icon) + "` | " +
         (r.has_flag() ? "`" + std::string(r.flag) + "`, `" + std::string(r.flag_object) + "`" : std::string("none")) +
         " | " + line + " |\n";
  }
  return t;
}

TEST(WeaponsDoc, HoldsTheModelTableAndTheRosterAsTheCodeHasThem) {
  const std::string page = slurp("docs/weapons.md");
  // Each table is searched for as one unbroken string, so a single changed space or row order
  // fails it. The failure prints the whole expected table, ready to be put into the page, and
  // EXPECT lets one run report all three.
  EXPECT_NE(page.find(core_table()), std::string::npos) << "docs/weapons.md: the model table reads\n" << core_table();
  EXPECT_NE(page.find(roster_table()), std::string::npos) << "docs/weapons.md: the roster reads\n" << roster_table();
  EXPECT_NE(page.find(attachment_table()), std::string::npos) << "docs/weapons.md: the slots read\n" << attachment_table();
}

}  // namespace
