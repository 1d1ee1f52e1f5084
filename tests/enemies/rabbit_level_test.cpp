// The example level's rabbits with the hunt script: they chase the player across the nav mesh,
// strike when near, lose their heads, die as ragdolls and vanish 12 s after death.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "game/enemies/killer_bunny.h"
#include "platform/input/script_source.h"
#include "platform/level/loader.h"
#include "platform/nav/nav_mesh_agent.h"
#include "platform/nav/nav_world.h"
#include "support/test_world.h"
#include "platform/runtime/world_driver.h"

namespace {

TEST(RabbitLevel, HuntScriptChasesStrikesBeheadsKillsAndClearsTheRabbits) {
  testing_support::test_world t;
  auto loaded = engine::load_level(t.w, "levels/example.json");
  ASSERT_TRUE(loaded.ok);
  engine::script_source script(engine::load_input_script("levels/scripts/rabbit_hunt.script"));
  engine::world_driver::set_input_source(t.w, &script);

  // Chasing: after 3 s every placed rabbit has closed in on the player along the mesh.
  t.run(3.0f);
  auto* player = t.w.find("Vandrel_FPS_prefab");
  ASSERT_NE(player, nullptr);
  const auto placed = {"rabbits/rabbit_west", "rabbits/rabbit_south", "rabbits/rabbit_east"};
  for (auto* path : placed) {
    auto* r = t.w.find(path);
    ASSERT_NE(r, nullptr) << path;
    auto* b = r->get_component<game::killer_bunny>();
    EXPECT_TRUE(b->in_walk) << path;
    EXPECT_EQ(b->target.get(), player) << path;
    EXPECT_LT(distance(r->transform().position(), player->transform().position()), 12) << path;
  }
  t.run(49.0f);
  engine::world_driver::set_input_source(t.w, nullptr);

  std::map<std::string, std::set<std::string>> moments;  // rabbit -> actions
  for (auto& e : t.events("bunny")) moments[e["object"]].insert(e["action"]);
  const std::set<std::string> rabbits = {"rabbits/rabbit_west", "rabbits/rabbit_south", "rabbits/rabbit_east",
                                         "killer_bunny 1", "killer_bunny 2", "killer_bunny 3"};
  for (auto& r : rabbits) {
    SCOPED_TRACE(r);
    EXPECT_TRUE(moments[r].count("chase"));
    EXPECT_TRUE(moments[r].count("strike"));
    EXPECT_TRUE(moments[r].count("death"));
  }
  int heads = 0;
  for (auto& [r, acts] : moments) heads += acts.count("head_break");
  EXPECT_GE(heads, 4);

  // Each corpse went 12 s after its death (to the frame), and fell as a ragdoll on the way.
  std::map<std::string, double> died, gone;
  for (auto& e : t.events("bunny"))
    if (e["action"] == "death") died[e["object"]] = e["t"];
  for (auto& e : t.events("destroy"))
    if (rabbits.count(e["object"])) gone[e["object"]] = e["t"];
  for (auto& r : rabbits) {
    SCOPED_TRACE(r);
    ASSERT_TRUE(gone.count(r));
    EXPECT_NEAR(gone[r] - died[r], 12.0, 0.05);
  }
  std::set<std::string> fell;
  for (auto& e : t.events("pose")) {
    const std::string o = e["object"];
    for (auto& r : rabbits)
      if (o == r + "/body") fell.insert(r);
  }
  EXPECT_EQ(fell, rabbits);
  EXPECT_EQ(t.w.nav().agent_count(), 1u) << "only the nav demo's walker is left";
  for (auto& e : t.events("log"))
    if (e["level"] != "info") ADD_FAILURE() << e.dump();
}

}  // namespace
