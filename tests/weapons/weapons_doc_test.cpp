// docs/weapons.md holds the model table and the roster as the code has them: the tables are
// written here from the code and must appear in the page letter for letter.
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "game/player/weapon_roster.h"
#include "game/weapons/firearms/firearm_models.h"

namespace {

std::string slurp(const std::string& path) {
  std::ifstream in(std::string(SANDBOX_SOURCE_DIR) + "/" + path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string num(float v) {
  std::ostringstream o;
  o << v;
  return o.str();
}

const char* vocab_name(game::vocabulary v) {
  switch (v) {
    case game::vocabulary::rifle: return "rifle";
    case game::vocabulary::pistol: return "pistol";
    case game::vocabulary::pellet: return "pellet";
  }
  return "?";
}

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
  for (const auto& m : game::firearm_models()) {
    t += "| `" + std::string(m.type) + "` | \"" + std::string(m.key) + "\" | " +
         (m.tick == game::tick_slot::frame ? "frame" : "physics") + " | " + vocab_name(m.vocab) + ", \"" +
         std::string(m.state_parameter) + "\" | " + num(m.bolt_step) + " | " + reload_text(m) + " | " + num(m.reach) +
         " / " + (m.has_suppressed_shot() ? num(m.reach_suppressed) : std::string("-")) + " |\n";
  }
  return t;
}

std::string roster_table() {
  std::string t = "| # | Key | Weapon component | Drop template | Carried object | Icon | Flag, flag object | Ammunition line |\n"
                  "|---|---|---|---|---|---|---|---|\n";
  int n = 1;
  for (const auto& r : game::weapon_roster()) {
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
  EXPECT_NE(page.find(core_table()), std::string::npos) << "docs/weapons.md: the model table reads\n" << core_table();
  EXPECT_NE(page.find(roster_table()), std::string::npos) << "docs/weapons.md: the roster reads\n" << roster_table();
}

}  // namespace
