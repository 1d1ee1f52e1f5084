/*
 * Loads level data through the real loader and checks what the player's controller receives. One
 * test gives look speeds that are out of range and counts the faults; the other loads the example
 * level, checks the wiring before any frame runs, then plays frames to see start-up and standing
 * on the floor.
 */
#include <gtest/gtest.h>

#include "game/enemies/targets_for_bunny.h"
#include "game/player/vandrel_fps_controller.h"
#include "platform/level/loader.h"
#include "platform/media/animator.h"
#include "platform/media/audio_source.h"
#include "platform/media/renderers.h"
#include "platform/physics/character_controller.h"
#include "support/test_world.h"

namespace {

TEST(PlayerLevel, LookSpeedsBeyondAMillionAreRefusedAtLoad) {
  testing_support::test_world t;
  auto r = engine::load_level_text(
      t.w, R"({ "objects": [ { "name": "p", "components": [ { "type": "vandrel_fps_controller",
             "horizontal_speed": 1e38, "vertical_speed": -2e6 } ] } ] })", "look.json", ".");
  EXPECT_FALSE(r.ok);
  int bounded = 0;
  // Both faults have to turn up in a single load, one for a speed too large and one for a negative
  // speed of too great a size, so the limit holds for either sign.
  for (auto& f : r.faults)
    if ((f.field == "horizontal_speed" || f.field == "vertical_speed") && f.code == "invalid") ++bounded;
  EXPECT_EQ(bounded, 2);
}

TEST(PlayerLevel, ExampleLevelWiresThePlayer) {
  testing_support::test_world t;
  auto result = engine::load_level(t.w, std::string(SANDBOX_SOURCE_DIR) + "/levels/example.json");
  // Lists each fault's text before the assertion below ends the test.
  for (auto& f : result.faults) ADD_FAILURE() << f.text();
  ASSERT_TRUE(result.ok);

  auto* player = t.w.find("Vandrel_FPS_prefab");
  ASSERT_NE(player, nullptr);
  auto* c = player->get_component<game::vandrel_fps_controller>();
  ASSERT_NE(c, nullptr);
  EXPECT_TRUE(c->cam && c->vertical_aim_bone_default && c->controller && c->ani && c->walk_sound);
  EXPECT_TRUE(c->health_gui && c->ammo_gui && c->aim_point);
  EXPECT_EQ(c->heads.size(), 2u);
  EXPECT_TRUE(c->walk_clip && c->run_clip && c->walk_side_clip && c->walk_duck_clip);
  // The mask names layers the use ray skips, so having the player's own layer in it keeps the ray
  // from stopping at the player.
  EXPECT_TRUE(c->mask.contains(t.w.layer_from_name("Player")));
  ASSERT_NE(player->find_child("Vandrel_FPS/charakters"), nullptr);

  // Registration, the health line and the state are produced by running frames, not by loading, so
  // they are read only after these.
  t.frames(3, 0.02f);
  auto* targets = t.w.find_with_tag("targets");
  ASSERT_NE(targets, nullptr);
  auto* registry = targets->get_component<game::targets_for_bunny>();
  ASSERT_NE(registry, nullptr);
  ASSERT_EQ(registry->bunny_targets.size(), 1u);
  EXPECT_EQ(registry->bunny_targets[0].get(), player);
  EXPECT_EQ(c->health_gui->text(), "HP : 100");
  EXPECT_EQ(c->state, "idle");
  EXPECT_FALSE(t.w.input().cursor_visible());

  // Stands on the level floor.
  t.frames(60, 0.02f);
  EXPECT_TRUE(c->controller->is_grounded());
  // Being grounded doesn't say on what; the height rules out a landing further down.
  EXPECT_GT(player->transform().position().y, 0.5f);
}

}  // namespace
