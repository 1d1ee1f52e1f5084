// The state hash and golden replays: what the hash sees, how a divergence is named, bad files.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/replay.h"
#include "app/runner.h"
#include "app/state_hash.h"
#include "platform/media/renderers.h"
#include "platform/runtime/world.h"

#include "support/test_files.h"

namespace {

namespace fs = std::filesystem;

// The same name must give the same path on each call: the replay test looks for its dump through a
// second call with "dumps".
fs::path replay_scratch(const std::string& name) { return testing_support::scratch_file("sandbox_replay_test", name); }

// The temporary stream closes at the end of the statement, so the text is on disk before the next
// line reads it.
void write(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

using testing_support::slurp;

// One world is dumped as a baseline, then changed in one respect at a time. Each change must alter
// the hash and be located by comparing the new dump with the baseline's sketch, and undoing it
// must bring the old hash back.
TEST(StateHash, SeesPosesFieldsFlagsAndRandomAndNamesTheFirstDifference) {
  engine::world w(app::full_registry(), 7);
  app::load_into(w, "tests/levels/app_basic.json");
  for (int i = 0; i < 5; ++i) w.frame(1.0f / 60);
  const auto before = app::dump_state(w);
  const auto sketch = app::sketch_of(before);
  EXPECT_EQ(app::hash_of(before), app::state_hash(w)) << "hashing changes nothing";
  // npos is the answer for no difference, so a dump has to agree with its own sketch.
  EXPECT_EQ(app::first_difference(before, sketch), std::string::npos);

  struct change {
    const char* what;
    // A null `undo` marks a change that is not taken back. Such a row has to come last, since
    // later rows compare with the baseline and would find its difference as well.
    std::function<void(engine::world&)> make, undo;
    // The object and field expected in the first differing dump entry. The random state belongs to
    // no object, so its name is empty here, while the replay report prints it as "(world)".
    const char* object;
    const char* field;
  };
  auto* crate = w.find("crate");
  auto* cam = w.find("player/cam");
  ASSERT_TRUE(crate && cam);
  // The undo values must be exactly what the level holds after the five frames, such as z = 4 for
  // the crate and 0.6 for its colour; otherwise the hash after the undo would not equal the
  // baseline's.
  const change changes[] = {
      {"world pose", [&](engine::world&) { crate->transform().set_position({3, 0.5f, 4.001f}); },
       [&](engine::world&) { crate->transform().set_position({3, 0.5f, 4}); }, "crate", "pose"},
      {"declared field", [&](engine::world&) { crate->get_component<engine::mesh_renderer>()->color.x = 0.7f; },
       [&](engine::world&) { crate->get_component<engine::mesh_renderer>()->color.x = 0.6f; }, "crate",
       "mesh_renderer.color"},
      {"active flag", [&](engine::world&) { cam->set_active(false); }, [&](engine::world&) { cam->set_active(true); },
       "player/cam", "object"},
      {"random state", [](engine::world& ww) { ww.random().next_u64(); }, nullptr, "", "random"},
  };
  for (const auto& c : changes) {
    SCOPED_TRACE(c.what);
    c.make(w);
    const auto after = app::dump_state(w);
    EXPECT_NE(app::hash_of(after), app::hash_of(before));
    const auto i = app::first_difference(after, sketch);
    // The index points into `after`. This also stops on npos, which would otherwise be used as an
    // index below.
    ASSERT_LT(i, after.size());
    EXPECT_EQ(after[i].object, c.object);
    EXPECT_EQ(after[i].field, c.field);
    if (c.undo) {
      c.undo(w);
      EXPECT_EQ(app::state_hash(w), app::hash_of(before)) << "the same state hashes alike again";
    }
  }
}

TEST(Replay, UpdateThenMatchAndADivergenceNamesFrameObjectAndField) {
  const fs::path file = replay_scratch("basic.replay");
  // With these settings hashes fall on frames 10, 20 and 30, and frame 20 also gets a sketch.
  write(file, "# a small replay\nlevel tests/levels/app_basic.json\nseed 3\nframes 30\nevery 10\nsketch_every 20\n");
  std::ostringstream out, err;
  app::replay_options opt;
  opt.file = file.string();
  // An update run writes the expected `at` lines into the replay file itself, which is why the
  // file is read back afterwards.
  opt.update = true;
  ASSERT_EQ(app::run_replay(opt, out, err), 0) << err.str();
  const std::string written = slurp(file);
  EXPECT_NE(written.find("# a small replay\n"), std::string::npos) << "the head stays as written";
  EXPECT_NE(written.find("\nat 10 "), std::string::npos);
  EXPECT_NE(written.find("\nat 30 "), std::string::npos);
  EXPECT_NE(written.find("\nat 10 "), std::string::npos);

  opt.update = false;
  ASSERT_EQ(app::run_replay(opt, out, err), 0) << err.str();
  ASSERT_EQ(app::run_replay(opt, out, err), 0) << "a second run plays alike: " << err.str();

  // Another seed: the random source differs from the first checked frame on.
  std::string other = written;
  // Only the seed changes; the `at` lines still hold the hashes recorded with seed 3, so the run
  // must diverge from them.
  other.replace(other.find("seed 3"), 6, "seed 4");
  write(file, other);
  opt.dump_dir = replay_scratch("dumps").string();
  // Fresh streams keep the messages of the earlier runs out of the searches below.
  std::ostringstream out2, err2;
  EXPECT_EQ(app::run_replay(opt, out2, err2), app::exit_diverged);
  EXPECT_NE(err2.str().find("frame 10 is the first checked frame whose state hash differs"), std::string::npos)
      << err2.str();
  // Frame 10 carries a hash alone, which shows that the state differs but not where. The object
  // and field can be named only at frame 20, where there is a sketch to compare with.
  EXPECT_NE(err2.str().find("frame 20 is the next with a sketch"), std::string::npos) << err2.str();
  EXPECT_NE(err2.str().find("object \"(world)\" field \"random\""), std::string::npos) << err2.str();
  // The dump's name joins the replay file's stem and the frame of the sketch.
  EXPECT_TRUE(fs::exists(replay_scratch("dumps") / "basic.20.dump"));
}

// Faults tied to one line are expected with its number, as ":2:" for `frames ten`; a missing
// setting has no line to point at. Equal frames count as not rising, so a second `at 5` is
// refused, and a `sketch_every` of 6 fails because it is not a multiple of 4.
TEST(Replay, BadFilesNameTheFileAndLine) {
  struct bad_case {
    const char* text;
    const char* message;
  } cases[] = {
      {"level tests/levels/app_basic.json\n", "no `frames` line"},
      {"frames 10\n", "no `level` line"},
      {"level tests/levels/app_basic.json\nframes ten\n", ":2: expected a whole number of at least 1, got \"ten\""},
      {"level tests/levels/app_basic.json\nframes 10\nspeed 2\n", ":3: unknown setting \"speed\""},
      {"level tests/levels/app_basic.json\nframes 10\nat 5 xyz AAAA\n", ":3: expected `at FRAME HASH [SKETCH]`"},
      {"level tests/levels/app_basic.json\nframes 10\nat 5 0123456789abcdef AAAA\nat 5 0123456789abcdef AAAA\n",
       ":4: frames of `at` lines must rise"},
      {"level tests/levels/app_basic.json\nframes 10\n", "no expected hashes yet"},
      {"level tests/levels/app_basic.json\nframes 10\ndt fast\n", ":3: dt: expected seconds"},
      {"level tests/levels/app_basic.json\nframes 10\nevery 4\nsketch_every 6\n", "sketch_every must be a multiple of every"},
  };
  const fs::path file = replay_scratch("bad.replay");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Every case overwrites the same file, as opening the stream truncates what the case before
    // left.
    write(file, c.text);
    std::ostringstream out, err;
    app::replay_options opt;
    opt.file = file.string();
    EXPECT_EQ(app::run_replay(opt, out, err), app::exit_bad_input);
    EXPECT_NE(err.str().find(file.string()), std::string::npos) << err.str();
    EXPECT_NE(err.str().find(c.message), std::string::npos) << err.str();
  }
}

}  // namespace
