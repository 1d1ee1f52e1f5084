// The scene manager: loads at the end of the frame, asynchronous loads with real progress, unknown
// scenes, the scene-loaded notification, objects kept across scenes and the scene table.
#include <gtest/gtest.h>

#include "flow_fixture.h"

namespace {

using namespace flow_test;

TEST(SceneManager, LoadReplacesTheSceneAtTheEndOfTheFrameKeepingPersistentObjects) {
  fixture t;
  t.add_marker_scene("Next");
  auto& old = t.w.create_object("old");
  auto& kept = t.w.create_object("music");
  // "old" is not marked this way, so the two objects show both outcomes of the same load.
  t.scenes().keep_across_scenes(kept);
  int loaded = 0;
  // The null owner ties this listener to no component.
  t.scenes().subscribe(nullptr, [&] {
    ++loaded;
    EXPECT_EQ(t.w.scene_name(), "Next");  // the name is set before listeners hear of the load
  });

  // True means that the load was accepted, not that it has happened.
  ASSERT_TRUE(t.scenes().load("Next"));
  EXPECT_TRUE(t.w.find("old"));  // nothing changes until the end of the frame
  EXPECT_EQ(loaded, 0);
  t.frames(1);
  EXPECT_FALSE(t.w.find("old"));
  EXPECT_TRUE(t.w.find("in Next"));
  EXPECT_TRUE(t.w.find("music"));
  EXPECT_EQ(t.scenes().active_scene(), "Next");
  EXPECT_EQ(loaded, 1);
  auto ev = t.events("scene");
  ASSERT_EQ(ev.size(), 1u);
  EXPECT_EQ(ev[0]["name"], "Next");
  EXPECT_EQ(ev[0]["mode"], "sync");
  (void)old;
}

TEST(SceneManager, UnknownSceneIsReportedWithTheKnownOnesAndTheSceneGoesOn) {
  fixture t;
  t.add_marker_scene("Level_Menu");
  t.add_marker_scene("Game-1");
  t.w.create_object("here");
  t.w.set_scene_name("Start");

  EXPECT_FALSE(t.scenes().load("Game-3"));
  // Even an unknown name yields an operation, already done and failed, so code that polls done()
  // does not wait forever.
  auto async = t.scenes().load_async("Game 3");
  EXPECT_TRUE(async->done());
  EXPECT_TRUE(async->failed());
  // Gives a load that was queued by mistake time to show itself.
  t.frames(3);
  EXPECT_TRUE(t.w.find("here"));
  EXPECT_EQ(t.w.scene_name(), "Start");
  EXPECT_TRUE(t.scene_names().empty());
  auto errors = t.logs("error");
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_NE(errors[0].find("unknown scene \"Game-3\""), std::string::npos) << errors[0];
  // The known names are listed in sorted order: "Game-1" comes first although it was added second.
  EXPECT_NE(errors[0].find("\"Game-1\", \"Level_Menu\""), std::string::npos) << errors[0];
  EXPECT_NE(errors[1].find("unknown scene \"Game 3\""), std::string::npos) << errors[1];
}

TEST(SceneManager, AsyncLoadOfALevelFileRisesOverFramesAndAddsTheObjectsAtActivation) {
  fixture t;
  scratch_dir d;
  d.write("parts/a.json", R"({ "objects": [ { "name": "from_a" } ] })");
  // The include is resolved from the folder of the including file: "a.json" here means
  // parts/a.json, while level.json has to write "parts/b.json".
  d.write("parts/b.json", R"({ "include": ["a.json"], "objects": [ { "name": "from_b" } ] })");
  auto level = d.write("level.json", R"({ "include": ["parts/b.json"], "objects": [ { "name": "main" } ] })");
  t.scenes().add_scene("Level", level);
  t.w.create_object("old");

  auto op = t.scenes().load_async("Level");
  // The first reading is taken before a frame has run, so the list starts at 0.
  std::vector<float> seen{op->progress()};
  int frames = 0;
  // The limit of 20 frames keeps a load that never finishes from hanging the test.
  while (!op->done() && frames < 20) {
    t.frames(1);
    ++frames;
    seen.push_back(op->progress());
    if (!op->done()) {
      EXPECT_TRUE(t.w.find("old")) << "the scene stays until the load is done";
    }
  }
  ASSERT_TRUE(op->done());
  EXPECT_FALSE(op->failed()) << testing::PrintToString(t.logs());
  // Three files read one a frame, then the check: four frames of real work.
  EXPECT_EQ(frames, 4);
  EXPECT_EQ(seen.front(), 0.0f);
  EXPECT_EQ(seen.back(), 1.0f);
  // Four frames give five readings, and each must be higher than the one before, so no frame may
  // pass without progress.
  for (std::size_t i = 1; i < seen.size(); ++i) EXPECT_GT(seen[i], seen[i - 1]) << "step " << i;
  // The frame that finishes the load also swaps the scene at its end.
  EXPECT_FALSE(t.w.find("old"));
  EXPECT_TRUE(t.w.find("main"));
  EXPECT_TRUE(t.w.find("from_a"));
  EXPECT_TRUE(t.w.find("from_b"));
  EXPECT_EQ(t.w.scene_name(), "Level");
  auto ev = t.events("scene");
  ASSERT_EQ(ev.size(), 1u);
  EXPECT_EQ(ev[0]["mode"], "async");
}

TEST(SceneManager, LevelWithFaultsDoesNotReplaceTheScene) {
  fixture t;
  scratch_dir d;
  // This file is valid JSON that names an unknown component type, while the next one cannot be
  // parsed at all; the two fail at different stages.
  auto bad = d.write("bad.json", R"({ "objects": [ { "name": "x", "components": [ { "type": "no_such_type" } ] } ] })");
  auto broken = d.write("broken.json", "{ not json");
  t.scenes().add_scene("Bad", bad);
  t.scenes().add_scene("Broken", broken);
  t.w.create_object("here");

  // The plain load tells of the fault through its return value at once. The asynchronous ones
  // report through their operations, which are looked at after some frames.
  EXPECT_FALSE(t.scenes().load("Bad"));
  auto op = t.scenes().load_async("Broken");
  // Asked for before a frame has run for the first one; both operations must still end as failed.
  auto op2 = t.scenes().load_async("Bad");
  t.frames(5);
  EXPECT_TRUE(op->failed());
  EXPECT_TRUE(op2->failed());
  EXPECT_TRUE(t.w.find("here"));
  EXPECT_TRUE(t.scene_names().empty());
  EXPECT_TRUE(t.logged("no_such_type"));
  EXPECT_TRUE(t.logged("broken.json: JSON syntax error at line 1"));
}

TEST(SceneManager, SceneLoadedListenersEndWithTheirComponent) {
  fixture t;
  t.add_marker_scene("A");
  auto& holder = t.w.create_object("holder");
  // The type does not matter here; the listener only needs a component as its owner.
  auto& c = holder.add_component<engine::text_mesh>();
  int calls = 0;
  t.scenes().subscribe(&c, [&] { ++calls; });
  // Without this the first load would remove the holder, and the test could not tell that from the
  // explicit destroy below.
  t.scenes().keep_across_scenes(holder);
  t.scenes().load("A");
  t.frames(1);
  EXPECT_EQ(calls, 1);
  t.w.destroy(holder);
  // Lets the destruction take effect before the next load notifies the listeners.
  t.frames(1);
  t.scenes().load("A");
  t.frames(1);
  EXPECT_EQ(calls, 1);
}

TEST(SceneManager, SceneTableReportsEachBadEntryAndKeepsTheGoodOnes) {
  fixture t;
  scratch_dir d;
  d.write("menu.json", R"({ "objects": [] })");
  // The target of the link has to exist, so that the link is refused for where it leads and not
  // for a missing file.
  d.write("../outside.json", R"({ "objects": [] })");
  fs::create_symlink("../outside.json", d.path / "linked.json");  // a link in the folder leading out of it
  auto table = d.write("scenes.json", R"({ "scenes": {
      "Menu": "menu.json", "Missing": "nothing.json", "Outside": "../etc/passwd", "Linked": "linked.json",
      "Absolute": "/etc/passwd", "Number": 3, "Level_Menu": "menu.json" } })");
  // The result is true even though five of the seven entries are refused; bad entries are logged
  // and skipped.
  EXPECT_TRUE(t.scenes().load_table(table));
  EXPECT_EQ(t.scenes().scene_names(), (std::vector<std::string>{"Level_Menu", "Menu"}));
  for (auto part : {"scenes.Missing: no level file", "scenes.Outside: \"../etc/passwd\" must be a relative path",
                    "scenes.Linked: \"linked.json\" leads outside the table's folder (through a link)",
                    "scenes.Absolute:", "scenes.Number: expected a level file name"})
    EXPECT_TRUE(t.logged(part)) << part;
  // A level named twice is known by its first name in the table, not the first in sorted order.
  EXPECT_EQ(t.scenes().scene_for_file(d.path / "menu.json"), "Menu");
}

}  // namespace
