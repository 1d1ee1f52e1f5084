// The program as a user runs it: exit codes, messages, trace, watch and picture files.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/test_files.h"

namespace {

namespace fs = std::filesystem;

// sandbox() starts the built program as a child process, waits for it and returns its exit code
// and captured text in a result, and the tests judge the program from that and from the files it
// leaves. Trace files go through read_trace(), which turns each line into one JSON value. The test
// for signals forks by itself, because it must act while the child still runs. Level, script and
// docs paths are relative, so the tests have to run from the folder that holds them. Scratch files
// have fixed names and are reused, so several tests delete or truncate them before the run they
// check.
struct result {
  int code = -1;
  std::string out, err;
};

using testing_support::slurp;

// Passing the suite name along with the file name is what sets these scratch files apart from
// those of other callers of scratch_file.
fs::path cli_scratch(const std::string& name) { return testing_support::scratch_file("sandbox_cli_test", name); }

/// Runs the built program with `args` (no shell), capturing both streams; in `cwd` when given, the
/// standard output into `out_file` when one is named (/dev/full, say).
result sandbox(std::vector<std::string> args, const fs::path& cwd = {}, const std::string& out_file = "") {
  // The default capture files have the same names on every call and are truncated when opened. A
  // call therefore overwrites the text of the one before, which is why the streams are read into
  // the result before returning.
  fs::path out = out_file.empty() ? cli_scratch("stdout.txt") : fs::path(out_file), err = cli_scratch("stderr.txt");
  // execv wants pointers to writable characters. They point into bin and into args, which is taken
  // by value, so both must stay alive and unresized until the fork.
  std::vector<char*> argv;
  std::string bin = SANDBOX_BINARY;
  argv.push_back(bin.data());
  for (auto& a : args) argv.push_back(a.data());
  // execv finds the end of the arguments by this null pointer.
  argv.push_back(nullptr);
  pid_t pid = fork();
  // In the child: the capture files are opened before chdir, so their paths are resolved against
  // the parent's folder. The program's own path is resolved after it, so with a cwd SANDBOX_BINARY
  // has to be an absolute path.
  if (pid == 0) {
    int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // 127 marks a child that never became the program; the tests here expect 0, 1 or 2 from
    // sandbox(), so it shows up as a failure. _exit rather than exit keeps the child from running
    // the exit handlers and flushing the stdio buffers it inherited from the test process.
    if (o < 0 || e < 0) _exit(127);
    dup2(o, 1);
    dup2(e, 2);
    if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(127);
    execv(bin.c_str(), argv.data());
    _exit(127);
  }
  result r;
  int status = 0;
  // A failed fork or a child killed by a signal leaves code at -1, which no normal exit can give,
  // so a crash is never taken for an exit code.
  if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) r.code = WEXITSTATUS(status);
  // A named out_file is not read back: /dev/full, for one, yields zero bytes without end.
  if (out_file.empty()) r.out = slurp(out);
  r.err = slurp(err);
  return r;
}

// Parses a trace of one JSON value per line, in file order. A cut-off or empty line makes parse
// throw, and tests use that to prove that every line is whole. A file that cannot be opened gives
// an empty vector, so a caller that needs events must check for that.
std::vector<nlohmann::json> read_trace(const fs::path& p) {
  std::vector<nlohmann::json> out;
  std::ifstream in(p);
  std::string line;
  while (std::getline(in, line)) out.push_back(nlohmann::json::parse(line));
  return out;
}

// Watches four fields over four frames of 0.02 s and compares each value with what the level sets.
// The watched paths cover a nested object (player/cam) and text, number and list values.
TEST(SandboxProgram, RunWritesTraceWithWatchedFields) {
  fs::path trace = cli_scratch("run.jsonl");
  auto r = sandbox({"run", "tests/levels/app_basic.json", "--frames", "4", "--dt", "1/50", "--trace", trace.string(),
                    "--watch", "player#transform.position", "@player/cam#text_mesh.text", "ball#audio_source.volume",
                    "crate#transform.rotation"});
  ASSERT_EQ(r.code, 0) << r.err;
  auto events = read_trace(trace);
  ASSERT_FALSE(events.empty());
  // The first scene is announced before what its objects do as they load.
  EXPECT_EQ(events.front()["event"], "scene");
  EXPECT_EQ(events.front()["mode"], "first");
  // Counted because the checks in the loop pass when no watch event comes at all.
  int watches = 0;
  for (auto& e : events) {
    // An ASSERT, since operator[] on a non-const JSON object would quietly add a missing key as
    // null and blur the checks that follow.
    ASSERT_TRUE(e.contains("frame") && e.contains("t") && e.contains("event") && e.contains("object")) << e.dump();
    if (e["event"] != "watch") continue;
    ++watches;
    // Time is frame times step: at --dt 1/50, frame 3 must carry t = 0.06.
    EXPECT_NEAR(e["t"].get<double>(), e["frame"].get<double>() * 0.02, 1e-6);
    if (e["field"] == "transform.position") {
      EXPECT_EQ(e["object"], "player");
      EXPECT_EQ(e["value"], nlohmann::json::array({0, 1, -6}));
    } else if (e["field"] == "text_mesh.text") {
      EXPECT_EQ(e["object"], "player/cam");
      EXPECT_EQ(e["value"], "hello");
    } else if (e["field"] == "audio_source.volume") {
      // 0.25 has an exact binary form, so plain equality holds; the rotation below needs a
      // tolerance.
      EXPECT_EQ(e["value"], 0.25);
    } else {
      EXPECT_EQ(e["field"], "transform.rotation");
      EXPECT_NEAR(e["value"][1].get<double>(), 30, 1e-3);
    }
  }
  // One event per watched field per frame, whether or not the value changed: 4 fields over 4
  // frames make 16.
  EXPECT_EQ(watches, 4 * 4);
}

TEST(SandboxProgram, RunEndsWithOneLineNamingWhatItWrote) {
  fs::path trace = cli_scratch("summary.jsonl"), pic = cli_scratch("summary.png");
  auto r = sandbox({"run", "tests/levels/app_basic.json", "--frames", "30", "--trace", trace.string(), "--picture", pic.string()});
  ASSERT_EQ(r.code, 0) << r.err;
  // rfind with start 0 can match only at the beginning, so a result of 0 means "starts with".
  // Without --dt a frame lasts 1/60 s, so 30 frames give 0.50 s; the real time taken follows and
  // is left out, as it varies.
  EXPECT_EQ(r.err.rfind("sandbox run: 30 frames, 0.50 s simulated in ", 0), 0u) << r.err;
  // The newline in the searched text pins the picture as the last thing named on the line.
  EXPECT_NE(r.err.find("; wrote " + trace.string() + ", " + pic.string() + "\n"), std::string::npos) << r.err;
  // A single newline means that no warning came along with the summary.
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1);

  r = sandbox({"run", "tests/levels/app_basic.json", "--frames", "3", "--quiet"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.err, "");

  // The trace on the standard output, with the object flags and a component's enabled flag watched.
  r = sandbox({"run", "tests/levels/app_basic.json", "--frames", "2", "--quiet", "--trace", "-", "--watch",
               "crate#transform.tag", "crate#transform.active", "ball#audio_source.enabled"});
  ASSERT_EQ(r.code, 0) << r.err;
  std::istringstream lines(r.out);
  std::string line;
  // Keeps the final value of each field. The field name alone is enough as a key because the three
  // watched fields differ; one that never came would read as null and fail the comparisons below.
  std::map<std::string, nlohmann::json> last;
  while (std::getline(lines, line)) {
    auto e = nlohmann::json::parse(line);
    if (e["event"] == "watch") last[e["field"].get<std::string>()] = e["value"];
  }
  EXPECT_EQ(last["transform.tag"], "wood");
  EXPECT_EQ(last["transform.active"], true);
  EXPECT_EQ(last["audio_source.enabled"], true);

  r = sandbox({"--version"});
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.out.rfind("sandbox ", 0), 0u);
}

// Exit code 2 stands for input the program refuses, as opposed to 1 for output or a window that
// fails. Each row pairs a command line with a piece of the message that must appear on the error
// stream.
TEST(SandboxProgram, BadInputExitsTwoNamingTheFault) {
  const std::string trace = cli_scratch("bad_input.jsonl").string(), folder_png = cli_scratch("folder.png").string();
  // A folder whose name ends in .png passes the check of the name, so the fault has to surface
  // when the picture is written.
  fs::create_directories(folder_png);
  struct bad {
    std::vector<std::string> args;
    std::string says;
  };
  // Number rows sit just past a limit: 18446744073709551617 is 2^64 + 1 and would wrap to a valid
  // 1, and 18446744073709551616 is one above the largest 64-bit seed. Where the expected text ends
  // in a newline right after the name, as for --bogus and fly, no near name may be suggested;
  // --frmes and runn must get one. The 5000-letter name exceeds what a file system takes as one
  // name.
  const std::vector<bad> cases = {
      {{"run", "tests/levels/no_such_level.json"}, "tests/levels/no_such_level.json: no such level file"},
      {{"run", "tests/levels/app_broken.json"}, "tests/levels/app_broken.json:3:40: objects/crate box_colider"},
      {{"run", "tests/levels/app_basic.json", "--script", "tests/levels/app_bad.script"},
       "tests/levels/app_bad.script:2: unknown key or button \"Jump\""},
      {{"run", "tests/levels/app_basic.json", "--script", "tests/levels/none.script"}, "cannot open script tests/levels/none.script"},
      {{"run", "tests/levels/app_basic.json", "--seconds", "1", "--frames", "3"}, "excludes"},
      {{"run", "tests/levels/app_basic.json", "--dt", "fast"}, "--dt"},
      {{"run", "tests/levels/app_basic.json", "--dt", "0"}, "--dt"},
      {{"run", "tests/levels/app_basic.json", "--dt", "1e-300"}, "--dt must be a number of seconds from 0.0001 to 10, got 1e-300"},
      {{"run", "tests/levels/app_basic.json", "--seed", "-1"}, "--seed must be 0 or more"},
      {{"play", "tests/levels/app_basic.json", "--seed", "-1"}, "--seed must be 0 or more"},
      {{"run", "tests/levels/app_basic.json", "--seconds", "-1"}, "--seconds"},
      {{"run", "tests/levels/app_basic.json", "--seconds", "1e300"}, "the run is too long: --seconds asks for more than 50000000 frames"},
      {{"run", "tests/levels/app_basic.json", "--frames", "60000000"}, "the run is too long: --frames asks for more than 50000000 frames"},
      // 64-bit options refuse what does not fit, where the parser alone would read its largest value.
      {{"run", "tests/levels/app_basic.json", "--frames", "99999999999999999999"},
       "--frames: must be a whole number from 0 to 9223372036854775807, got \"99999999999999999999\""},
      {{"run", "tests/levels/app_basic.json", "--hash-every", "18446744073709551617"}, "--hash-every: must be a whole number from 1 to"},
      {{"run", "tests/levels/app_basic.json", "--hash-every", "0"}, "--hash-every: must be a whole number from 1 to"},
      {{"play", "tests/levels/app_basic.json", "--frames", "-99999999999999999999"}, "--frames: must be a whole number"},
      {{"replay", "tests/replays/tour.replay", "--dump-at", "1e3"}, "--dump-at: must be a whole number"},
      {{"run", "tests/levels/app_basic.json", "--script", "tests/levels"}, "cannot open script tests/levels: it is a folder"},
      {{"run", "tests/levels/app_basic.json", "--frames", "1", "--picture", "tests/levels/app_basic.json/p.png"},
       "--picture tests/levels/app_basic.json/p.png: cannot make the folder tests/levels/app_basic.json"},
      {{"run", "tests/levels/app_basic.json", "--frames", "1", "--picture", folder_png},
       "--picture: cannot write the picture " + folder_png},
      {{"run", "tests/levels/app_basic.json", "--frames", "1", "--picture", "p.jpg"}, "--picture p.jpg: the name must end in .png"},
      {{"run", "tests/levels/app_basic.json", "--bogus"}, "unknown option \"--bogus\" of sandbox run\n"},
      {{"run", "tests/levels/app_basic.json", "--frmes", "3"}, "unknown option \"--frmes\" of sandbox run (nearest known: \"--frames\")"},
      {{"run"}, "LEVEL"},
      {{"fly", "tests/levels/app_basic.json"}, "unknown command \"fly\"\n"},
      {{"runn", "tests/levels/app_basic.json"}, "unknown command \"runn\" (nearest known: \"run\")"},
      {{"run", "tests/levels/app_basic.json", "--frames", "1", "--watch", "ball#transform.position"}, "--watch needs --trace"},
      {{"run", "tests/levels/app_basic.json", "--frames", "1", "--log", "--trace", "-"}, "both write to the standard output"},
      {{"run", "tests/levels/app_basic.json", "--frames", "1", "--trace", trace, "--watch", "bal#transform.position"},
       "no object at path \"bal\" in any scene the run visited (nearest known: \"ball\")"},
      {{"run", "tests/levels/app_basic.json", "--frames", "1", "--trace", trace, "--watch", "ball#audio_sorce.volume"},
       "no component type \"audio_sorce\" (nearest known: \"audio_source\")"},
      {{"run", "tests/levels/app_basic.json", "--frames", "1", "--trace", trace, "--watch", "crate#audio_source.volume"},
       "object \"crate\" has no audio_source component"},
      {{"run", "tests/levels/app_basic.json", "--frames", "1", "--trace", trace, "--watch", "ball#audio_source.volum"},
       "audio_source has no field \"volum\" (nearest known: \"volume\")"},
      {{"run", "tests/levels/app_basic.json", "--frames", "1", "--trace", trace, "--watch", "ball#transform.spin"},
       "transform has no field \"spin\""},
      {{"run", "tests/levels/app_basic.json", "--frames", "1", "--trace", trace, "--watch", "ball"}, "expected PATH#type.field"},
      {{"run", "tests/levels/app_basic.json", "--frames", "1", "--trace", trace, "--watch", "ball#audio_source.volume.x"},
       "volume is a number: there is nothing named \"x\" below it"},
      {{"run", "tests/levels/app_basic.json", "--frames", "1", "--trace", trace, "--watch", "player#transform.position.x"},
       "position is a list: below it come positions (0, 1, ...), not \"x\""},
      {{"run", "tests/levels/app_basic.json", "--frames", "1", "--trace", "no/such/folder/t.jsonl"}, "does not exist"},
      {{"types", "dor"}, "no component type \"dor\" (nearest known: \"door\")"},
      {{"run", "tests/levels/app_basic.json", "--seed", "18446744073709551616"},
       "--seed must be 0 or more (a whole number up to 18446744073709551615), got \"18446744073709551616\""},
      {{"play", "tests/levels/app_basic.json", "--seed", "1e3"}, "--seed must be 0 or more (a whole number up to"},
      {{"check", "tests/levels/" + std::string(5000, 'a') + ".json"}, "(File name too long)"},
      {{"run", "tests/levels/app_basic.json", "--random-input", "--script", "tests/levels/app_walk.script"}, "excludes"},
      {{"run", "tests/levels/app_basic.json", "--script", "/dev/zero"},
       "cannot open script /dev/zero: not a regular file (a character device)"},
  };
  for (auto& c : cases) {
    std::string joined;
    for (auto& a : c.args) joined += a + " ";
    // Puts the whole command line into a failure's output, since all the rows share the same two
    // checks.
    SCOPED_TRACE(joined);
    auto r = sandbox(c.args);
    // EXPECT rather than ASSERT, so one failing row does not hide those after it.
    EXPECT_EQ(r.code, 2) << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
  }
}

TEST(SandboxProgram, WatchesAnObjectOfALaterSceneOnceItArrives) {
  // The start scene loads "Level_Menu" after its loader has filled; the menu's button is not there
  // before, so the watch warns, reads null, then reads the button.
  fs::path trace = cli_scratch("later_scene.jsonl");
  auto r = sandbox({"run", "levels/start.json", "--seconds", "12", "--trace", trace.string(), "--watch",
                    "Menu/game1_button#transform.active"});
  ASSERT_EQ(r.code, 0) << r.err;
  // A path missing from the first scene is only a warning and the run still exits with 0. It
  // becomes an error, as in the bad input table, when no scene the run visited has the object.
  EXPECT_NE(r.err.find("no object at path \"Menu/game1_button\" in the first scene"), std::string::npos) << r.err;
  std::vector<nlohmann::json> values;
  for (auto& e : read_trace(trace))
    if (e["event"] == "watch") values.push_back(e["value"]);
  // 12 s at 60 frames a second make 720 values: frames in which the object does not exist yet are
  // written too, as null.
  ASSERT_EQ(values.size(), 720u);
  EXPECT_TRUE(values.front().is_null());
  EXPECT_EQ(values.back(), true);
}

// The docs file must equal the program's output byte for byte, so a change to a component's fields
// also needs the file written anew with the command in the failure message.
TEST(SandboxProgram, TypesPrintsTheComponentReferenceThatDocsHold) {
  auto all = sandbox({"types"});
  ASSERT_EQ(all.code, 0) << all.err;
  EXPECT_EQ(all.out, slurp("docs/components.md"))
      << "docs/components.md is behind the registry: build/default/sandbox types > docs/components.md";

  auto door = sandbox({"types", "door"});
  ASSERT_EQ(door.code, 0) << door.err;
  EXPECT_EQ(door.out.rfind("\n## `door`\n", 0), 0u) << door.out;
  // The text starts with a newline, so its own heading's "## `" lies at offset 1. Searching from 5
  // skips that one and finds only a second heading.
  EXPECT_EQ(door.out.find("## `", 5), std::string::npos) << "only the type asked for";
  EXPECT_NE(door.out.find("| `conversely` | true or false | `false` |"), std::string::npos) << door.out;
}

// check writes faults to the standard output, one line each as file:line:column, place, message
// and code in brackets. It goes on after the first fault: the broken level must yield both of its
// faults.
TEST(SandboxProgram, CheckPrintsEveryFaultOnePerLine) {
  auto ok = sandbox({"check", "tests/levels/app_basic.json"});
  EXPECT_EQ(ok.code, 0) << ok.out << ok.err;

  auto r = sandbox({"check", "tests/levels/app_broken.json"});
  EXPECT_EQ(r.code, 2);
  std::vector<std::string> lines;
  std::istringstream in(r.out);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  // ASSERT, because the checks below index lines[0] and lines[1].
  ASSERT_EQ(lines.size(), 2u) << r.out;
  EXPECT_EQ(lines[0], "tests/levels/app_broken.json:3:40: objects/crate box_colider: unknown component type \"box_colider\" "
                      "(nearest known: \"box_collider\") [unknown-type]");
  EXPECT_EQ(lines[1], "tests/levels/app_broken.json:4:78: objects/ball sphere_collider.radius: expected a number, got \"big\" "
                      "[wrong-type]");

  EXPECT_EQ(sandbox({"check", "tests/levels/nothing_here.json"}).code, 2);
}

TEST(SandboxProgram, CheckJsonLinesSceneTablesAndParts) {
  auto r = sandbox({"check", "--json", "tests/levels/app_broken.json"});
  EXPECT_EQ(r.code, 2);
  std::istringstream in(r.out);
  std::string line;
  ASSERT_TRUE(std::getline(in, line));
  // ordered_json keeps the keys as they stand in the text, where plain json would sort them and
  // make the check of their order meaningless.
  auto first = nlohmann::ordered_json::parse(line);
  std::vector<std::string> keys;
  for (auto& [k, v] : first.items()) keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<std::string>{"file", "line", "column", "pointer", "path", "code", "message"}));
  EXPECT_EQ(first["pointer"], "/objects/0/components/0");
  EXPECT_EQ(first["path"], "objects/crate box_colider");
  EXPECT_EQ(first["line"], 3);
  EXPECT_EQ(first["column"], 40);
  EXPECT_EQ(first["code"], "unknown-type");

  // The scene table, and every level it names.
  r = sandbox({"check", "levels/scenes.json"});
  EXPECT_EQ(r.code, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("levels/scenes.json: ok (a scene table; "), std::string::npos) << r.out;
  const fs::path table = cli_scratch("scenes.json");
  // The temporary stream is destroyed at the end of the statement, which flushes and closes the
  // file before the child reads it. Positions count from 1 and point at the value: in the second
  // line two spaces, "A", a colon and a space fill columns 1 to 7, so the value starts at 2:8.
  std::ofstream(table, std::ios::trunc) << "{ \"scenes\": {\n  \"A\": \"missing.json\",\n  \"B\": 3 } }";
  r = sandbox({"check", table.string()});
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.out.find(table.string() + ":2:8: scenes.A: no level file "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(table.string() + ":3:8: scenes.B: expected a level file name (a string), got 3 [wrong-type]"),
            std::string::npos) << r.out;
  // Leaves out the colon after "A", so the parser fails before the table can be checked. Just the
  // line of the fault is pinned, not its column.
  std::ofstream(table, std::ios::trunc) << "{ \"scenes\": {\n  \"A\" \"a.json\" } }";
  r = sandbox({"check", table.string()});
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.out.find(table.string() + ":2:"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("[syntax]"), std::string::npos) << r.out;

  // A part file: checked alone, leaving names and references to the level that includes it.
  r = sandbox({"check", "levels/example/player.json"});
  EXPECT_EQ(r.code, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("levels/example/player.json: a part, included by levels/example.json"), std::string::npos) << r.out;
}

TEST(SandboxProgram, ScriptedRunWithLogAndPicture) {
  fs::path pic = cli_scratch("walk.png");
  // Otherwise a picture left by an earlier run could satisfy the checks below.
  fs::remove(pic);
  auto r = sandbox({"run", "tests/levels/app_basic.json", "--script", "tests/levels/app_walk.script", "--log",
                    "--picture", pic.string()});
  ASSERT_EQ(r.code, 0) << r.err;
  // The script's end line sets the length: 1 s at 60 frames a second.
  EXPECT_NE(r.out.find("in 60 frames"), std::string::npos) << r.out;
  auto png = slurp(pic);
  ASSERT_GT(png.size(), 8u);
  // A PNG file opens with an eight-byte signature whose bytes 1 to 3 are the letters PNG; the size
  // check above asks for more than the signature alone.
  EXPECT_EQ(png.substr(1, 3), "PNG");
}

// The main job plays every leg of the tour for the frames its header announces, and writes the
// pictures it names below its working directory (here a temporary one, not the source tree).
TEST(SandboxProgram, MainJobRunsTheTourHeadless) {
  const fs::path cwd = cli_scratch("main_job");
  // Starts from an empty folder, so the pictures found afterwards come from this run.
  fs::remove_all(cwd);
  fs::create_directories(cwd);
  auto r = sandbox({"--headless"}, cwd);
  ASSERT_EQ(r.code, 0) << r.err;
  // The header first, naming where the pictures go; then each leg's header before anything the
  // level does.
  EXPECT_EQ(r.out.rfind("Sandbox tour ", 0), 0u) << r.out.substr(0, 200);
  EXPECT_NE(r.out.find("out/sandbox-<scene>.png"), std::string::npos);
  const auto leg = r.out.find("== Leg 1 of"), level = r.out.find("\nLevel "), first_scene = r.out.find("scene Start");
  ASSERT_NE(leg, std::string::npos);
  EXPECT_LT(leg, level);
  EXPECT_LT(level, first_scene);

  // Every leg runs the frames it announces; the closing line adds them up.
  std::istringstream lines(r.out);
  std::string line;
  // announced holds the count of the latest "Level " line and total the sum over all of them; the
  // "Ran " line of a leg is compared with announced, so it has to follow its own "Level " line.
  long long announced = 0, total = 0;
  int legs = 0, runs = 0;
  while (std::getline(lines, line)) {
    if (line.rfind("== Leg ", 0) == 0) ++legs;
    if (line.rfind("Level ", 0) == 0) {
      const auto frames_at = line.find(" frames of ");
      ASSERT_NE(frames_at, std::string::npos) << line;
      // Cuts out the number before " frames of ". In "Level a: 600 frames of b" frames_at is 12,
      // the search backwards from 11 finds the space at 8, so from is 9 and the three characters
      // 600 are read.
      const auto from = line.rfind(' ', frames_at - 1) + 1;
      announced = std::stoll(line.substr(from, frames_at - from));
      total += announced;
    }
    if (line.rfind("Ran ", 0) == 0) {
      ++runs;
      EXPECT_NE(line.find(" in " + std::to_string(announced) + " frames."), std::string::npos) << line;
    }
  }
  EXPECT_GE(legs, 1);
  // A leg that was announced but never finished would leave runs below legs.
  EXPECT_EQ(runs, legs) << r.out;
  const auto done = r.out.find("Tour done: " + std::to_string(legs) + " legs, " + std::to_string(total) + " frames");
  ASSERT_NE(done, std::string::npos) << r.out;

  // The pictures it names after the tour are PNG files below the working directory, among them the
  // first scene's and the example level's.
  std::istringstream after(r.out.substr(done));
  // Drops the closing line itself, so that the loop reads only what comes after it.
  std::getline(after, line);
  std::vector<std::string> pictures;
  // The first two characters are the indent; without them the rest is a path relative to the
  // child's working directory, which is why it is joined to cwd below.
  while (std::getline(after, line))
    if (line.rfind("  out/", 0) == 0) pictures.push_back(line.substr(2));
  for (auto* f : {"out/sandbox-Start.png", "out/sandbox-Game-1.png"})
    EXPECT_NE(std::find(pictures.begin(), pictures.end(), f), pictures.end()) << f;
  for (auto& f : pictures) {
    const auto png = slurp(cwd / f);
    ASSERT_GT(png.size(), 8u) << f;
    EXPECT_EQ(png.substr(1, 3), "PNG") << f;
  }
}

TEST(SandboxProgram, TourPlaysItsLegsInOrderWithAPicturePerSceneVisit) {
  // Absolute paths, because the tour file lies in the scratch folder, away from the level and the
  // script it names.
  const fs::path level = fs::absolute("tests/levels/app_basic.json"), script = fs::absolute("tests/levels/app_walk.script");
  const fs::path tour = cli_scratch("tour.json"), pictures = cli_scratch("tour_pictures");
  fs::remove_all(pictures);
  // In a JSON initializer, a list made up only of pairs that start with a string becomes an
  // object, other lists become arrays. So "legs" is an array of two objects; an added or dropped
  // brace changes the shape.
  std::ofstream(tour) << nlohmann::json{{"legs",
                                         {{{"name", "walk"}, {"level", level.string()}, {"script", script.string()}},
                                          {{"name", "again"}, {"level", level.string()}, {"frames", 30}, {"about", "idle"}}}}}
                             .dump();
  auto r = sandbox({"tour", tour.string(), "--pictures", pictures.string()});
  ASSERT_EQ(r.code, 0) << r.err;
  const auto one = r.out.find("== Leg 1 of 2: walk"), two = r.out.find("== Leg 2 of 2: again - idle");
  ASSERT_NE(one, std::string::npos) << r.out;
  ASSERT_NE(two, std::string::npos) << r.out;
  EXPECT_LT(one, two);
  // Each search starts at its leg's header, so a count printed before it cannot match. The first
  // leg takes its 60 frames from the script, the second its 30 from "frames"; the closing line
  // must give the sum, 90.
  EXPECT_NE(r.out.find("in 60 frames", one), std::string::npos);
  EXPECT_NE(r.out.find("in 30 frames", two), std::string::npos);
  // The second visit of the same scene keeps the first one's picture.
  EXPECT_TRUE(fs::exists(pictures / "sandbox-app_basic.png"));
  // The first visit gets the plain scene name; the second adds the name of its leg.
  EXPECT_TRUE(fs::exists(pictures / "sandbox-app_basic-again.png"));
  EXPECT_NE(r.out.find("Tour done: 2 legs, 90 frames"), std::string::npos) << r.out;

  // One leg by name; a misspelt one is refused with the nearest.
  r = sandbox({"tour", tour.string(), "--leg", "again", "--pictures", pictures.string()});
  ASSERT_EQ(r.code, 0) << r.err;
  // With --leg, the other leg may not even be mentioned.
  EXPECT_EQ(r.out.find("walk"), std::string::npos);
  r = sandbox({"tour", tour.string(), "--leg", "agian"});
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.err.find("no leg named \"agian\" (nearest known: \"again\")"), std::string::npos) << r.err;
}

TEST(SandboxProgram, BrokenTourFilesNameTheLegAndKey) {
  const fs::path tour = cli_scratch("bad_tour.json");
  // Pairs of tour text and expected message. The place is given as the leg's index with its name
  // in brackets, then the key where one is at fault, as in "legs/0 (a).seconds". The last text
  // stops in the middle of the array.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {R"({"legs": [{"name": "a", "levle": "x.json"}]})", "legs/0 (a): unknown key \"levle\" (nearest known: \"level\")"},
      {R"({"legs": [{"name": "a"}]})", "legs/0 (a): \"level\" is missing"},
      {R"({"legs": [{"name": "a b", "level": "x.json"}]})", "legs/0 (a b).name: letters, digits"},
      {R"({"legs": [{"name": "a", "level": "x.json"}, {"name": "a", "level": "x.json"}]})", "a second leg named \"a\""},
      {R"({"legs": [{"name": "a", "level": "x.json", "seconds": -1}]})", "legs/0 (a).seconds: expected a number"},
      {R"({"legs": []})", "the tour has no legs"},
      {R"({"legs": [)", "not valid JSON"},
  };
  for (auto& [text, message] : cases) {
    std::ofstream(tour, std::ios::trunc) << text;
    auto r = sandbox({"tour", tour.string()});
    EXPECT_EQ(r.code, 2) << text;
    EXPECT_NE(r.err.find(message), std::string::npos) << text << "\n" << r.err;
  }
}

TEST(SandboxProgram, ScriptsAreReadFromRegularFilesOfBoundedSize) {
  fs::path fifo = cli_scratch("input.fifo");
  // mkfifo fails when the path exists, so the FIFO of an earlier run has to go first.
  fs::remove(fifo);
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // Opening a FIFO for reading normally blocks until someone opens it for writing, so the kind of
  // file must be found out without such an open, or this call would never return.
  auto r = sandbox({"run", "tests/levels/app_basic.json", "--script", fifo.string()});  // no writer: it used to wait
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.err.find("not a regular file (a FIFO)"), std::string::npos) << r.err;

  fs::path big = cli_scratch("big.script");
  // resize_file needs an existing file, so an empty one is made first. It is then grown to
  // 16777216 + 1 bytes, one past the limit, without writing any data.
  std::ofstream(big).close();
  fs::resize_file(big, (16u << 20) + 1);
  r = sandbox({"run", "tests/levels/app_basic.json", "--script", big.string()});
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.err.find("larger than 16777216 bytes"), std::string::npos) << r.err;
}

// On /dev/full every write fails with "No space left on device", which stands in for a full disk.
// The exit code is 1 here, not 2, since the input was fine.
TEST(SandboxProgram, OutputThatCannotBeWrittenFailsWithItsReason) {
  struct full {
    std::vector<std::string> args;
    // Tells whether the standard output itself goes to /dev/full; when false, the failing file is
    // named among the arguments.
    bool stdout_full;
    const char* says;
  };
  const std::vector<full> cases = {
      {{"types"}, true, "writing the standard output failed: No space left on device"},
      {{"check", "tests/levels/app_basic.json"}, true, "writing the standard output failed: No space left on device"},
      {{"run", "tests/levels/app_basic.json", "--frames", "30", "--log"}, true,
       "writing the standard output failed: No space left on device"},
      {{"run", "tests/levels/app_basic.json", "--frames", "30", "--trace", "/dev/full"}, false,
       "writing the trace /dev/full failed: No space left on device"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.args[0]);
    auto r = sandbox(c.args, {}, c.stdout_full ? "/dev/full" : "");
    EXPECT_EQ(r.code, 1) << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
  }
}

// The program must catch both signals, finish its trace and exit by itself. sandbox() cannot serve
// here: it returns only after the child has ended, and the signal needs the child's pid while it
// runs.
TEST(SandboxProgram, SigintAndSigtermEndARunWithAWholeTraceAndNoTemporaryFiles) {
  for (int sig : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(sig);
    fs::path trace = cli_scratch("stopped.jsonl"), settings = cli_scratch("stopped_settings.json");
    // Both rounds use the same file name. The first round's trace would otherwise already meet the
    // size check below, and the second signal could come before the run has started.
    fs::remove(trace);
    // A run this long cannot end by itself before the signal comes. Unlike in sandbox(), the list
    // starts with the program, as argv[0].
    std::vector<std::string> args = {SANDBOX_BINARY, "run", "levels/start.json", "--seconds", "100000",
                                     "--trace", trace.string(), "--settings", settings.string(),
                                     "--watch", "Menu#transform.active"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
      int null = open("/dev/null", O_WRONLY);
      dup2(null, 1);
      dup2(null, 2);
      execv(argv[0], argv.data());
      _exit(127);
    }
    ASSERT_GT(pid, 0);
    // Wait for the run to be well under way: more than one write of the trace.
    for (int i = 0; i < 600; ++i) {
      std::error_code ec;
      // Waits until the trace exceeds 131072 bytes, looking every 20 ms for at most 600 rounds,
      // about 12 s. The error code form of file_size does not throw if the file cannot be
      // measured.
      if (fs::exists(trace) && fs::file_size(trace, ec) > (1u << 17)) break;
      usleep(20000);
    }
    kill(pid, sig);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << "killed by the signal instead of ending the run";
    // The shell's convention for an end by signal: 130 for SIGINT (2) and 143 for SIGTERM (15).
    EXPECT_EQ(WEXITSTATUS(status), 128 + sig);
    const std::string text = slurp(trace);
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\n');
    EXPECT_NO_THROW(read_trace(trace));  // every line whole
    for (auto& e : fs::directory_iterator(settings.parent_path()))
      EXPECT_EQ(e.path().filename().string().find("stopped_settings.json.tmp-"), std::string::npos) << e.path();
  }
}

TEST(SandboxProgram, WhatItPrintsEscapesControlCharactersAndTheTraceStaysJson) {
  fs::path script = cli_scratch("hostile.script");
  // The script holds a raw escape character that would start a colour sequence on a terminal, and
  // a bell.
  std::ofstream(script, std::ios::binary) << "0.1 hold \x1b[31mred\x07\n";
  auto r = sandbox({"run", "tests/levels/app_basic.json", "--script", script.string()});
  EXPECT_EQ(r.code, 2);
  EXPECT_EQ(r.err.find('\x1b'), std::string::npos) << r.err;
  // The escape character must come out as the two characters \e and the bell as \x07, so the
  // message can be read but does not act on the terminal.
  EXPECT_NE(r.err.find("unknown key or button \"\\e[31mred\\x07\""), std::string::npos) << r.err;

  // Bytes that are not UTF-8 reach the trace as U+FFFD: each line stays valid JSON.
  std::ofstream(script, std::ios::binary) << "0.05 click @Menu\xff\xfe/b\n0.1 end\n";
  fs::path trace = cli_scratch("hostile.jsonl");
  // \xc3 announces a two-byte UTF-8 character, but the y after it cannot continue one, so the path
  // is not valid UTF-8.
  r = sandbox({"run", "tests/levels/app_basic.json", "--script", script.string(), "--trace", trace.string(), "--watch",
               "pl\xc3yer#transform.position"});
  EXPECT_EQ(r.code, 2) << r.err;  // no object has that name; the trace of the run is written all the same
  EXPECT_NE(r.err.find("no object at path \"pl\\xc3yer\" in any scene"), std::string::npos) << r.err;
  EXPECT_NO_THROW(read_trace(trace));
  EXPECT_NE(slurp(trace).find("click on \\\"Menu\\ufffd\\ufffd/b\\\""), std::string::npos);  // the missed click's warning
}

TEST(SandboxProgram, ADisplayWithoutAServerEndsPlayAtOnce) {
  // DISPLAY names a server that is not there: play ends at once (it opened an invisible window and
  // ran for ever); the main job takes the same answer as its cue for the headless tour.
  std::string old_display = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
  const bool had_display = std::getenv("DISPLAY") != nullptr;
  // A display number with no server's socket or lock file (a test's Xvfb may hold a fixed one).
  int free_display = 197;
  while (fs::exists("/tmp/.X11-unix/X" + std::to_string(free_display)) ||
         fs::exists("/tmp/.X" + std::to_string(free_display) + "-lock"))
    ++free_display;
  setenv("DISPLAY", (":" + std::to_string(free_display)).c_str(), 1);
  // With either of these set, SDL could open a window without the X display, and play would not
  // fail.
  unsetenv("WAYLAND_DISPLAY");
  unsetenv("SDL_VIDEODRIVER");
  // Bounded, so a server that appears there after all ends the test instead of hanging it.
  auto play = sandbox({"play", "tests/levels/app_basic.json", "--frames", "30"});
  // The child inherits this process's environment, so DISPLAY is changed here and put back as soon
  // as the child has ended; later tests in this process see the former value.
  if (had_display) setenv("DISPLAY", old_display.c_str(), 1);
  else unsetenv("DISPLAY");
  EXPECT_EQ(play.code, 1);
  EXPECT_NE(play.err.find("sandbox play: no window could be opened"), std::string::npos) << play.err;
}

TEST(SandboxProgram, TheFirstLevelOfTheDocsDoesWhatTheyTell) {
  // docs/levels.md, "A first level": its command, and what it says the trace shows.
  fs::path trace = cli_scratch("first_level.jsonl");
  auto r = sandbox({"run", "levels/first_level.json", "--script", "levels/scripts/first_level.script", "--trace",
                    trace.string(), "--watch", "door#transform.rotation.1", "swing_door#transform.rotation.1",
                    "auto_door/right#transform.rotation.1"});
  ASSERT_EQ(r.code, 0) << r.err;
  const auto events = read_trace(trace);
  // A watched heading at time t (the last value at or before it), as an angle in (-180, 180].
  auto heading = [&](const std::string& object, double t) {
    double v = std::nan("");
    for (auto& e : events)
      if (e["event"] == "watch" && e["object"] == object && e["t"].get<double>() <= t + 1e-4) v = e["value"].get<double>();
    return v > 180 ? v - 360 : v;
  };
  std::vector<double> swings, clicks;
  int shots_on_metal = 0, other_shots = 0, cursor_hidden_at = -1;
  std::vector<std::string> emission;
  for (auto& e : events) {
    const std::string ev = e["event"];
    // Only the first hide counts; -1 means that none came.
    if (ev == "cursor" && e["action"] == "hide" && cursor_hidden_at < 0) cursor_hidden_at = e["frame"];
    // The conditional picks one of the two counters and the ++ outside the brackets raises it. The
    // event kind is tested first because events is const, and operator[] on a const object
    // requires the key to exist.
    if (ev == "shot") (e["hit"] == "walls/east" && e["tag"] == "metall" ? shots_on_metal : other_shots)++;
    if (ev == "sound" && e["action"] == "at_point")
      (e["clip"] == "door_swing" ? swings : clicks).push_back(e["t"].get<double>());
    // value() with a default is used as a render event need not carry "change".
    if (ev == "render" && e["object"] == "lever/handle" && e.value("change", "") == "texture") emission.push_back(e["value"]);
  }
  EXPECT_EQ(cursor_hidden_at, 1);
  EXPECT_EQ(shots_on_metal, 13);  // the east wall's own tag, not its parent's "stone"
  EXPECT_EQ(other_shots, 0);
  // The swing sounds must fall exactly on these times and no others; of the two remaining sounds
  // only the first is checked for time.
  EXPECT_EQ(swings, (std::vector<double>{1, 2.5, 4, 6, 7.5}));
  ASSERT_EQ(clicks.size(), 2u);
  EXPECT_NEAR(clicks[0], 9.5, 1e-4);
  EXPECT_EQ(emission, (std::vector<std::string>{"_EmissionMap=lever_glow_off", "_EmissionMap=lever_glow_on"}));

  // The door with limits 0..90 opens to 90 and closes to 0, where it stays.
  EXPECT_NEAR(heading("door", 2.0), 90, 1.5);
  EXPECT_NEAR(heading("door", 3.5), 0, 1.5);
  // A second look just before the next swing at 4 s shows that the door stays shut and does not
  // swing on past 0.
  EXPECT_NEAR(heading("door", 3.95), 0, 1.5);
  // The door with limits -90..90 swings on through 0 to -90.
  EXPECT_NEAR(heading("swing_door", 7.45), 90, 1.5);
  // The door is in motion here, so the band is wide: 20 to 40 degrees shows that it is on its way
  // from 90 to -90.
  EXPECT_NEAR(heading("swing_door", 8.1), 30, 10);
  EXPECT_NEAR(heading("swing_door", 9.45), -90, 1.5);
  EXPECT_NEAR(heading("swing_door", 13.5), -90, 1.5);
  // The automatic door opens at start, the lever closes it, and opens it again.
  EXPECT_NEAR(heading("auto_door/right", 9.45), 90, 1.5);
  EXPECT_NEAR(heading("auto_door/right", 11.0), 0, 1.5);
  EXPECT_NEAR(heading("auto_door/right", 11.45), 0, 1.5);
  EXPECT_NEAR(heading("auto_door/right", 13.0), 90, 1.5);
}

}  // namespace
