// The example level's vehicles with the vehicle tour script: the quad runs over a rabbit and into
// the crates, the player leaves it, boards the eight-wheeler, fires each weapon and reloads.
#include <gtest/gtest.h>

#include <set>

#include "game/vehicles/controll_8x8.h"
#include "game/vehicles/quad_controll.h"
#include "platform/input/script_source.h"
#include "platform/media/renderers.h"
#include "platform/level/loader.h"
#include "support/test_world.h"
#include "platform/runtime/world_driver.h"

namespace {

TEST(VehicleLevel, TourScriptDrivesBothVehiclesAndFiresEveryWeapon) {
  testing_support::test_world t;
  auto loaded = engine::load_level(t.w, "levels/example.json");
  ASSERT_TRUE(loaded.ok);
  engine::script_source script(engine::load_input_script("levels/scripts/vehicle_tour.script"));
  engine::world_driver::set_input_source(t.w, &script);
  auto* quad = t.w.find("quad")->get_component<game::quad_controll>();
  auto* tank = t.w.find("eight_wheeler")->get_component<game::controll_8x8>();
  ASSERT_TRUE(quad && tank);
  const engine::vec3 tank_start = tank->transform().position();
  t.run(24.0f);
  engine::world_driver::set_input_source(t.w, nullptr);

  std::vector<std::string> seats;  // boardings and leavings, in order
  std::set<std::string> contacts, fired, reloaded;
  for (auto& e : t.events("vehicle")) {
    const std::string action = e["action"];
    if (action == "board" || action == "leave") seats.push_back(e["object"].get<std::string>() + " " + action);
    if (action == "contact") contacts.insert(e["tag"].get<std::string>());
    if (action == "fire") fired.insert(e["weapon"].get<std::string>());
    if (action == "reload") reloaded.insert(e["weapon"].get<std::string>());
  }
  EXPECT_EQ(seats, (std::vector<std::string>{"quad board", "quad leave", "eight_wheeler board"}));
  EXPECT_TRUE(contacts.count("body")) << "the quad runs into a rabbit";
  EXPECT_TRUE(contacts.count("wood")) << "and into a crate";
  EXPECT_EQ(fired, (std::set<std::string>{"40mm", "machine_gun", "rocket"}));
  EXPECT_EQ(reloaded, (std::set<std::string>{"Rocket *", "40mm"}));

  // The rabbit on the lane loses its head to the quad, the speed-scaled contact damage.
  bool run_over = false;
  for (auto& e : t.events("bunny"))
    run_over |= e["object"] == "vehicle_course/course_rabbit" && e["action"] == "head_break";
  EXPECT_TRUE(run_over);
  // The machine gun's shots went through the shot queue at 900 each; the rockets blew up downrange.
  int gun_shots = 0;
  for (auto& e : t.events("shot")) gun_shots += e["damage"] == 900;
  EXPECT_GE(gun_shots, 8);
  int rocket_blasts = 0;
  for (auto& e : t.events("blast")) rocket_blasts += e["r_head"] == 8 && e["centre"][2].get<double>() > 25;
  EXPECT_GE(rocket_blasts, 2);
  // Reloads: all four rocket slots filled from the store of 4 (2 were still loaded), the 40 mm magazine full.
  EXPECT_EQ(tank->Anti_tank_rocket_current, 4);
  EXPECT_EQ(tank->Anti_tank_rocket_stored_bullets, 0);
  EXPECT_EQ(tank->_40mm_magazine_current, tank->_40mm_max_magazine);
  EXPECT_EQ(tank->reload_status->text(), "Ready");
  // The eight-wheeler drove off north at the end.
  EXPECT_GT(tank->transform().position().z, tank_start.z + 3);
  EXPECT_FALSE(quad->driving_sit);
  EXPECT_TRUE(tank->driving_sit);
}

}  // namespace
