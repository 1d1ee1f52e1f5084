// Loading screens: the random-step loaders, the real-progress loader of "LevelName" and the
// delayed loader, with scenes built in code.
#include <gtest/gtest.h>

#include "flow_fixture.h"
#include "game/flow/delay_scene_loader.h"
#include "game/flow/load_game_scene.h"
#include "game/flow/random_step_loaders.h"

namespace {

using namespace flow_test;

// Returns the bar's recorded fill amounts in the order they were written, so a test can check each
// step and not just the final value.
std::vector<float> fills(const fixture& t) {
  std::vector<float> out;
  for (auto& e : t.events("fill")) out.push_back(e["fill_amount"]);
  return out;
}

// Runs one loader type with a fixed step in place of the random draw, which makes the number of
// steps and the loading time predictable. The loader must ask for the right range, fill the bar in
// ten steps and then load its destination.
template <class Loader>
void random_steps_fill_to_one_then_load(const std::string& destination) {
  SCOPED_TRACE(destination);
  fixture t;
  t.add_marker_scene(destination);
  auto& screen = t.w.create_object("Loading");
  auto& bar = t.w.create_object("bar", &screen).add_component<engine::ui_image>();
  bar.set_fill_amount(0);
  auto& loader = screen.add_component<Loader>();
  loader._loadingImage = &bar;
  std::vector<std::pair<float, float>> ranges;
  // Records the range the loader asks for and always answers 0.1, so the range and the filling can
  // be checked separately.
  loader.draw_step = [&](float lo, float hi) {
    ranges.emplace_back(lo, hi);
    return 0.1f;
  };
  // Drops what the setup wrote, so the counts below begin with the loader's own first step.
  t.lines.clear();

  const float dt = 0.01f;
  t.frames(1, dt);  // start: first step drawn and shown
  EXPECT_EQ(fills(t).size(), 1u);
  // Stops at the first scene change or after 200 frames, which is 2 s, so a loader that never
  // finishes fails the checks below instead of hanging the test.
  for (int i = 0; i < 200 && t.scene_names().empty(); ++i) t.frames(1, dt);
  auto f = fills(t);
  ASSERT_EQ(f.size(), 10u);
  for (int i = 0; i < 10; ++i) EXPECT_NEAR(f[i], 0.1f * (i + 1), 1e-5f) << "step " << i;
  EXPECT_GE(f.back(), 1.0f);  // float steps of 0.1 reach 1 on the tenth
  EXPECT_EQ(ranges.size(), 10u);
  EXPECT_EQ(ranges[0], (std::pair{0.01f, 0.1f}));
  // Ten waits of 0.1 s, then the asynchronous load of the destination.
  ASSERT_EQ(t.scene_names(), std::vector<std::string>{destination});
  auto scene = t.events("scene")[0];
  EXPECT_EQ(scene["mode"], "async");
  // Ten waits of 0.1 s make 1.0 s, and two frames are added for starting and loading. The margin
  // allows three and a half frames of 0.01 s either way.
  EXPECT_NEAR(scene["t"].get<double>(), 1.0 + 2 * dt, 0.035);
  EXPECT_TRUE(t.w.find("in " + destination));
}

TEST(Loaders, RandomStepLoadersFillInStepsAndLoadTheirScenes) {
  random_steps_fill_to_one_then_load<game::LoadManager>("Level_Menu");
  random_steps_fill_to_one_then_load<game::LoadGame>("Game-1");
  random_steps_fill_to_one_then_load<game::LoadGame2>("Game-2");
}

TEST(Loaders, RandomStepsComeFromTheWorldsGeneratorWithinTheirRange) {
  fixture t;
  t.add_marker_scene("Level_Menu");
  auto& screen = t.w.create_object("Loading");
  auto& bar = screen.add_component<engine::ui_image>();
  screen.add_component<game::LoadManager>()._loadingImage = &bar;
  t.run(1.5f);
  auto f = fills(t);
  // Steps of at most 0.1 need at least 10 to fill the bar, and steps of at least 0.01 need no more
  // than 100.
  ASSERT_GE(f.size(), 10u);
  ASSERT_LE(f.size(), 100u);
  for (std::size_t i = 0; i < f.size(); ++i) {
    // The first step is measured from an empty bar, the others from the fill before them.
    float step = f[i] - (i ? f[i - 1] : 0);
    EXPECT_GE(step, 0.01f - 1e-6f);
    EXPECT_LE(step, 0.1f + 1e-6f);
  }
  EXPECT_GE(f.back(), 1.0f);
  // Only the last fill may reach 1, so the loader must stop drawing steps as soon as the bar is
  // full. The size check above keeps this index valid.
  EXPECT_LT(f[f.size() - 2], 1.0f);
  EXPECT_EQ(t.scene_names(), std::vector<std::string>{"Level_Menu"});
}

TEST(Loaders, LoadGameSceneLoadsTheLevelNameSettingOrGameSceneWithItsProgress) {
  for (std::string setting : {"", "Game-2"}) {
    SCOPED_TRACE(setting);
    fixture t;
    // The setting is left unset in the first pass, which tests the fallback to GameScene.
    if (!setting.empty()) t.flow().settings().set_string("LevelName", setting);
    // Both scenes are registered in both passes, so a wrong choice would load and show up by its
    // name.
    t.add_marker_scene("GameScene");
    t.add_marker_scene("Game-2");
    auto& screen = t.w.create_object("Loading");
    auto& bar = screen.add_component<engine::ui_image>();
    screen.add_component<game::LoadGameScene>()._loadingImage = &bar;
    t.lines.clear();

    // 29 frames of 0.01 s end just before the 0.3 s mark, and the 20 that follow pass it with time
    // for the load to finish.
    t.run(0.29f, 0.01f);
    EXPECT_TRUE(fills(t).empty()) << "nothing before 0.3 s";
    t.run(0.2f, 0.01f);
    const std::string want = setting.empty() ? "GameScene" : setting;
    ASSERT_EQ(t.scene_names(), std::vector<std::string>{want});
    EXPECT_EQ(t.events("scene")[0]["mode"], "async");
    // The bar showed the load's own progress: 0 when started, then the half-way step.
    EXPECT_EQ(fills(t), (std::vector<float>{0.0f, 0.5f}));
  }
}

TEST(Loaders, DelaySceneLoaderWaitsItsDelayAndLoadZeroLoadsInsideTheCall) {
  fixture t;
  t.add_marker_scene("Level_Menu");
  t.add_marker_scene("Other");
  auto& o = t.w.create_object("Loader");
  auto& d = o.add_component<game::DelaySceneLoader>();
  d.delay = 2;
  d.sceneName = "Level_Menu";
  EXPECT_EQ(d.GetSceneName(), "Level_Menu");
  // 99 frames of 0.02 s stop one short of the 2 s delay. The next three reach 2.04 s and must
  // bring the scene.
  t.run(1.98f, 0.02f);
  EXPECT_TRUE(t.scene_names().empty());
  t.run(0.06f, 0.02f);
  ASSERT_EQ(t.scene_names(), std::vector<std::string>{"Level_Menu"});
  EXPECT_EQ(t.events("scene")[0]["mode"], "sync");
  EXPECT_NEAR(t.events("scene")[0]["t"].get<double>(), 2.0, 0.021);

  fixture u;
  u.add_marker_scene("Other");
  auto& d2 = u.w.create_object("Loader").add_component<game::DelaySceneLoader>();
  // With a delay of 100 s the loader can't change the scene by itself during this test, so the
  // change must come from Load(0).
  d2.delay = 100;
  d2.sceneName = "Other";
  u.frames(1);
  d2.Load(0);
  // The call only marks the change as pending. The next frame carries it out.
  EXPECT_TRUE(u.w.scene_change_pending()) << "requested inside the call";
  u.frames(1);
  EXPECT_EQ(u.scene_names(), std::vector<std::string>{"Other"});
}

TEST(Loaders, DelaySceneLoaderWithDelayZeroLoadsWhenItStarts) {
  fixture t;
  t.add_marker_scene("Next");
  // The delay is left at its default, and the scene must load within the very first frame.
  auto& d = t.w.create_object("Loader").add_component<game::DelaySceneLoader>();
  d.sceneName = "Next";
  t.frames(1);
  EXPECT_EQ(t.scene_names(), std::vector<std::string>{"Next"});
}

}  // namespace
