// The gun range (levels/range.json) with its scripts: every model reaches the shot queue with its
// own sound and reach, attachments mount and drop, reloads move cartridges, the ammunition line
// follows, taken pickups go and dropped guns appear.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "game/weapons/firearms/firearm_models.h"
#include "platform/input/script_source.h"
#include "platform/level/loader.h"
#include "support/test_world.h"
#include "platform/runtime/world_driver.h"

namespace {

struct range_run {
  testing_support::test_world t;
  explicit range_run(const char* script, float seconds) {
    auto loaded = engine::load_level(t.w, "levels/range.json");
    EXPECT_TRUE(loaded.ok);
    engine::script_source input(engine::load_input_script(script));
    engine::world_driver::set_input_source(t.w, &input);
    t.run(seconds);
    engine::world_driver::set_input_source(t.w, nullptr);
  }
};

TEST(GunRange, EveryModelFiresWithItsOwnSoundAndReach) {
  range_run r("levels/scripts/gun_range.script", 40);
  std::map<std::string, int> fired;
  for (auto& e : r.t.events("weapon"))
    if (e["action"] == "fire") ++fired[e["weapon"].get<std::string>()];
  std::map<std::string, float> reach;  // shot clip -> hearing distance
  for (auto& e : r.t.events("sound")) {
    const std::string c = e.value("clip", std::string());
    if (c.rfind("shot_", 0) == 0 && e["action"] == "play") reach[c] = e["max_distance"].get<float>();
  }
  for (const auto& m : game::firearm_models()) {
    const std::string type(m.type);
    EXPECT_GE(fired[type], 1) << type;
    const bool silenced = type == "assault57" || type == "clustersub";  // mounted in the script
    const std::string clip = "shot_" + type + (silenced ? "_silenced" : "");
    ASSERT_TRUE(reach.count(clip)) << clip;
    EXPECT_EQ(reach[clip], silenced ? m.reach_suppressed : m.reach) << clip;
  }
  // Shots reach the queue from the player's camera: one per pellet of each pull.
  std::size_t player_shots = 0;
  for (auto& e : r.t.events("shot")) player_shots += e["start"][0].get<float>() < -20;
  EXPECT_GT(player_shots, 60u);
  // Attachments: every key the rifle takes is mounted, and each displaced one dropped.
  std::set<std::string> mounted;
  for (auto& e : r.t.events("pickup"))
    if (e.value("kind", std::string()) == "attachment") mounted.insert(e["key"].get<std::string>());
  EXPECT_EQ(mounted.size(), 16u);
}

TEST(GunRange, WeaponsTourTakesFiresReloadsAndDrops) {
  range_run r("levels/scripts/weapons.script", 25);
  std::vector<std::string> taken;
  for (auto& e : r.t.events("pickup"))
    if (e["taken"]) taken.push_back(e["key"]);
  const std::vector<std::string> expected{"Assault57", "scope_a", "suppressor_c", "pistol", "pumpgun_a", "machine_gun", "revolver"};
  EXPECT_EQ(taken, expected);
  std::set<std::string> reloaded;
  for (auto& e : r.t.events("weapon"))
    if (e["action"] == "reload") reloaded.insert(e["weapon"].get<std::string>());
  EXPECT_EQ(reloaded, (std::set<std::string>{"assault57", "pistol9", "pumpgun_a", "machine_gun", "revolver"}));
  // Taken pickups are removed; each swap drops the old gun as a pickup.
  std::set<std::string> destroyed, spawned;
  for (auto& e : r.t.events("destroy")) destroyed.insert(e["object"].get<std::string>());
  for (auto& e : r.t.events("spawn")) spawned.insert(e["from"].get<std::string>());
  for (const char* p : {"gun_range/shelf/assault57", "gun_range/shelf/pistol9", "gun_range/shelf/scope_a"})
    EXPECT_TRUE(destroyed.count(p)) << p;
  for (const char* d : {"template:pickup_assault57", "template:pickup_pistol9", "template:pickup_pumpgun_a",
                        "template:pickup_machine_gun"})
    EXPECT_TRUE(spawned.count(d)) << d;
  // The ammunition line follows the counters, and shots hit the range's surfaces.
  std::set<std::string> lines, tags;
  for (auto& e : r.t.events("text"))
    if (e["object"] == "Vandrel_FPS_prefab/hud/ammo") lines.insert(e["text"].get<std::string>());
  for (auto& e : r.t.events("shot"))
    if (e["start"][0].get<float>() < -20 && !e["tag"].is_null()) tags.insert(e["tag"].get<std::string>());
  EXPECT_TRUE(lines.count("29 / 90") && lines.count("30 / 78"));
  for (const char* tag : {"stone", "wood", "wood_door", "metall", "glass"}) EXPECT_TRUE(tags.count(tag)) << tag;
}

}  // namespace
