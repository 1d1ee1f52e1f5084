// The shipped scene set: every scene in levels/scenes.json loads, and the menu walk run through
// the program goes through the scenes in order with its fills, adverts and link in the trace.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "flow_fixture.h"
#include "platform/level/loader.h"

namespace {

using namespace flow_test;

// Loads the shipped scene table in process, then runs the sandbox binary as a child so the menu
// walk is checked through the real program. run_walk turns one run into an exit code, the stderr
// text and the parsed trace, and scenes_of reduces that trace to scene names in order. Both walk
// tests share one script and differ in the settings file: one path names no file yet, the other
// sets LevelName. The level paths given to the child are relative, so the tests must start in the
// folder that holds levels.
struct run_result {
  int code = -1;
  std::string err;
  std::vector<nlohmann::json> trace;
};

run_result run_walk(const scratch_dir& d, const fs::path& settings) {
  auto trace = d.path / "walk.jsonl", err = d.path / "stderr.txt";
  std::vector<std::string> args{SANDBOX_BINARY, "run", "levels/start.json", "--script",
                                "levels/scripts/menu_walk.script", "--trace", trace.string(),
                                "--settings", settings.string()};
  std::vector<char*> argv;
  // The pointers lead into the strings of args, so args must stay unchanged until execv; the null
  // pushed after them marks the end of the list.
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  run_result r;
  pid_t pid = fork();
  if (pid == 0) {
    int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int n = open("/dev/null", O_WRONLY);
    // Leaves with _exit so the child does not run the test program's exit handlers or flush its
    // copied buffers; 127 tells a failed start from a test result.
    if (e < 0 || n < 0) _exit(127);
    dup2(n, 1);
    dup2(e, 2);
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  // A failed fork or a child ended by a signal leaves code at -1, so a check for 0 fails in those
  // cases too.
  if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) r.code = WEXITSTATUS(status);
  r.err = scratch_dir::read(err);
  std::ifstream in(trace);
  for (std::string line; std::getline(in, line);) r.trace.push_back(nlohmann::json::parse(line));
  return r;
}

std::vector<std::string> scenes_of(const run_result& r) {
  std::vector<std::string> out;
  for (auto& e : r.trace)
    if (e["event"] == "scene") out.push_back(e["name"]);
  return out;
}

TEST(SceneSet, EverySceneOfTheTableLoads) {
  fixture t;
  ASSERT_TRUE(t.scenes().load_table(fs::path(SANDBOX_SOURCE_DIR) / "levels/scenes.json"));
  EXPECT_TRUE(t.logs("error").empty()) << testing::PrintToString(t.logs());
  for (const char* name : {"Start", "Level_Menu", "Menu", "Game-1", "Game-2", "Game", "Game 2", "GameScene",
                           "Loading_Game-1", "Loading_Game-2", "Loading_Level"})
    EXPECT_TRUE(t.scenes().has_scene(name)) << name;
  for (auto& name : t.scenes().scene_names()) {
    SCOPED_TRACE(name);
    t.lines.clear();
    ASSERT_TRUE(t.scenes().load(name)) << testing::PrintToString(t.logs());
    // load only asks for the change; the swap comes at the end of this frame, so the name is
    // checked after it.
    t.frames(1);
    EXPECT_EQ(t.w.scene_name(), name);
  }
}

TEST(SceneSet, MenuWalkLoadsTheScenesInOrderWithFillsAdvertsAndTheLink) {
  scratch_dir d;
  auto r = run_walk(d, d.path / "settings.json");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.err.find("[warning]"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("[error]"), std::string::npos) << r.err;
  EXPECT_EQ(scenes_of(r), (std::vector<std::string>{"Start", "Level_Menu", "Loading_Game-1", "Game-1", "Level_Menu",
                                                    "Loading_Game-2", "Game-2", "Level_Menu", "Loading_Level",
                                                    "GameScene"}));
  // Each loading screen fills its bar up before its scene goes.
  std::vector<float> peaks;
  // -1 means no bar has moved since the last scene event, so scenes without a loading bar add no
  // peak: ten scene events give four peaks.
  float peak = -1;
  int adverts_shown = 0, inits = 0, urls = 0;
  for (auto& e : r.trace) {
    if (e["event"] == "fill" && e["object"] == "Loading/bar") peak = std::max(peak, e["fill_amount"].get<float>());
    if (e["event"] == "scene" && peak >= 0) {
      peaks.push_back(peak);
      peak = -1;
    }
    if (e["event"] == "advert" && e["call"] == "show" && e["shown"] == true) ++adverts_shown;
    if (e["event"] == "advert" && e["call"] == "initialize") {
      ++inits;
      EXPECT_EQ(e["key"], "********0000");
    }
    if (e["event"] == "url") {
      ++urls;
      EXPECT_EQ(e["result"], "recorded");
    }
  }
  ASSERT_EQ(peaks.size(), 4u);  // start, Game-1 and Game-2 loaders, then LoadGameScene
  for (int i = 0; i < 3; ++i) EXPECT_GE(peaks[i], 1.0f) << i;
  EXPECT_GT(peaks[3], 0.0f);  // real progress, shown until the load is done
  EXPECT_EQ(inits, 1);
  EXPECT_EQ(urls, 1);
  EXPECT_EQ(adverts_shown, 7);  // menu entered 3 times, two menu buttons, two back buttons
}

TEST(SceneSet, TheLevelButtonFollowsTheLevelNameSetting) {
  scratch_dir d;
  auto settings = d.write("settings.json", R"({ "LevelName": "Game-2" })");
  auto r = run_walk(d, settings);
  ASSERT_EQ(r.code, 0) << r.err;
  ASSERT_FALSE(scenes_of(r).empty());
  // The script is the same as in the walk above, which ends in GameScene; the setting alone
  // changes the last scene.
  EXPECT_EQ(scenes_of(r).back(), "Game-2");
}

}  // namespace
