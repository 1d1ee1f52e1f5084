/*
 * Reads a replay file, plays its level through run_headless and compares the state hash at set
 * frames with the ones in the file, or writes new ones there. read_replay does the parsing and
 * range checks, and run_replay relies on them. The comparison happens inside the run, in the
 * after_frame callback, which returns false to end the run early. Its findings collect in locals
 * such as diverged, last_match and report, and are turned into output and an exit code only once
 * the run has returned.
 */
#include "app/replay.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "app/runner.h"
#include "app/state_hash.h"

namespace app {

namespace {

// Written by an update and matched exactly by read_replay, which leaves it out of the kept lines.
// If the text changes, files holding the old wording keep that line as an ordinary comment beside
// the new one.
const char* const hashes_comment = "# Expected state hashes, written by `sandbox replay FILE --update` (docs/replays.md):";

// Lowercase only, because hashes are later compared as plain text.
bool is_hex16(const std::string& s) {
  return s.size() == 16 && s.find_first_not_of("0123456789abcdef") == std::string::npos;
}

// stoll stops at the first character it cannot use, so "12x" gives used 2 against a size of 3 and
// is refused. Text without a number and values out of range throw, and end in the same error
// through used = 0.
std::int64_t whole_number(const std::string& text, const std::string& where, std::int64_t lowest) {
  std::size_t used = 0;
  long long v = 0;
  try {
    v = std::stoll(text, &used);
  } catch (const std::exception&) {
    used = 0;
  }
  if (used == 0 || used != text.size() || v < lowest)
    throw input_error(where + ": expected a whole number of at least " + std::to_string(lowest) + ", got \"" + text + "\"");
  return v;
}

std::string file_stem(const std::string& path) { return std::filesystem::path(path).stem().string(); }

// A replay named walk.replay dumped at frame 120 gives walk.120.dump in the folder. Failures do
// not stop the replay: the folder's error code is dropped, and a file that cannot be opened shows
// only as a missing line in the output.
void write_dump(const std::string& dir, const std::string& name, std::int64_t frame, const state_dump& d,
                std::ostream& out) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  auto p = std::filesystem::path(dir) / (name + "." + std::to_string(frame) + ".dump");
  std::ofstream f(p, std::ios::binary | std::ios::trunc);
  f << dump_text(d);
  if (f) out << "  the state at frame " << frame << ": " << p.string() << "\n";
}

}  // namespace

replay_file read_replay(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw input_error(path + ": cannot read the replay file");
  replay_file r;
  r.path = path;
  std::string line;
  int number = 0;
  bool have_level = false, have_frames = false;
  while (std::getline(in, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::string where = path + ":" + std::to_string(number);
    std::istringstream words(line);
    std::string key;
    words >> key;
    if (key.empty() || key[0] == '#') {
      // Comments and blank lines are kept only up to the first hash, since an update writes
      // everything from there on anew.
      if (line != hashes_comment && r.expected.empty()) r.head.push_back(line);
      continue;
    }
    std::vector<std::string> args;
    for (std::string a; words >> a;) args.push_back(a);
    auto one = [&]() -> const std::string& {
      if (args.size() != 1) throw input_error(where + ": " + key + " takes one value");
      return args[0];
    };
    if (key == "at") {
      if (args.size() < 2 || args.size() > 3 || !is_hex16(args[1]))
        throw input_error(where + ": expected `at FRAME HASH [SKETCH]` (HASH: 16 hex digits)");
      replay_checkpoint c{whole_number(args[0], where, 1), args[1], args.size() == 3 ? args[2] : std::string()};
      // Strictly rising frames give each frame one hash at most and make the last entry the
      // highest frame, which run_replay uses to tell whether the run got that far.
      if (!r.expected.empty() && c.frame <= r.expected.back().frame)
        throw input_error(where + ": frames of `at` lines must rise");
      r.expected.push_back(std::move(c));
      continue;
    }
    if (!r.expected.empty()) throw input_error(where + ": " + key + " after the hashes; settings go above them");
    r.head.push_back(line);
    if (key == "level") {
      r.level = one();
      have_level = true;
    } else if (key == "script") {
      r.script = one();
    } else if (key == "seed") {
      r.seed = static_cast<std::uint64_t>(whole_number(one(), where, 0));
    } else if (key == "dt") {
      r.dt = one();
      // Kept as text but parsed here once, so that run_replay can dereference the parsed value
      // without a check.
      if (!parse_seconds(r.dt)) throw input_error(where + ": dt: expected seconds or a fraction like 1/60, got \"" + r.dt + "\"");
    } else if (key == "frames") {
      r.frames = whole_number(one(), where, 1);
      have_frames = true;
    } else if (key == "every") {
      r.every = whole_number(one(), where, 1);
    } else if (key == "sketch_every") {
      r.sketch_every = whole_number(one(), where, 1);
    } else {
      throw input_error(where + ": unknown setting \"" + key + "\" (known: level, script, seed, dt, frames, every, sketch_every, at)");
    }
  }
  if (!have_level) throw input_error(path + ": no `level` line");
  if (!have_frames) throw input_error(path + ": no `frames` line");
  if (r.frames > 1'000'000) throw input_error(path + ": frames: at most 1000000");
  if (r.sketch_every == 0) r.sketch_every = r.every;
  // Sketches are taken only on checkpoint frames. With every 60 and sketch_every 90, frame 90
  // would be no checkpoint and the first sketch would come at 180.
  if (r.sketch_every % r.every != 0) throw input_error(path + ": sketch_every must be a multiple of every");
  while (!r.head.empty() && r.head.back().empty()) r.head.pop_back();
  return r;
}

int run_replay(const replay_options& opt, std::ostream& out, std::ostream& err) {
  replay_file r;
  try {
    r = read_replay(opt.file);
  } catch (const input_error& e) {
    err << e.what() << '\n';
    return exit_bad_input;
  }
  // Past this point a checking run has at least one expected hash, which the use of
  // expected.back() after the run needs.
  if (!opt.update && r.expected.empty()) {
    err << r.path << ": no expected hashes yet; write them with `sandbox replay " << r.path << " --update`\n";
    return exit_bad_input;
  }
  std::map<std::int64_t, const replay_checkpoint*> expected;
  // The map points into r.expected, so that vector must not change while the run lasts.
  for (auto& c : r.expected) expected[c.frame] = &c;

  const std::string name = file_stem(r.path);
  std::vector<replay_checkpoint> got;
  // 0 means that nothing has matched yet; it cannot be a real checkpoint, as `at` frames start at
  // 1.
  std::int64_t last_match = 0;
  bool diverged = false;
  std::ostringstream report;

  run_options ro;
  ro.level = r.level;
  ro.script = r.script;
  ro.seed = r.seed;
  ro.dt = *parse_seconds(r.dt);
  ro.frames = r.frames;
  ro.quiet = true;
  std::int64_t diverged_at = 0;  // first checked frame whose hash differs; names come at a sketch
  // Explains a divergence by comparing the state with the expected sketch, position by position.
  // An index of npos means no letter differs, and one at or past the end of the state means that
  // the state is the shorter of the two.
  auto name_difference = [&](const state_dump& d, const replay_checkpoint& c, std::int64_t frame) {
    if (frame != diverged_at)
      report << "  frame " << frame << " is the next with a sketch of the state; there:\n";
    std::size_t i = first_difference(d, c.sketch);
    if (i == std::string::npos) {
      report << "  every entry's fingerprint matches: the difference is in one the fingerprint cannot tell apart;"
                " compare dumps of two builds with --dump-at\n";
    } else if (i >= d.size()) {
      report << "  the state has fewer entries than expected (" << d.size() << " against " << c.sketch.size()
             << "): objects or components are missing after "
             << (d.empty() ? std::string("the start") : d.back().object + " " + d.back().field) << "\n";
    } else {
      const auto& e = d[i];
      report << "  first difference: object \"" << (e.object.empty() ? "(world)" : e.object) << "\" field \""
             << e.field << "\", now " << e.value << "\n";
      std::string more;
      int listed = 0;
      // Lists up to four more differences, within the length both sides share. An entry added or
      // lost shifts all later positions, so these may be mere consequences of the first.
      for (std::size_t j = i + 1; j < std::min(d.size(), c.sketch.size()) && listed < 4; ++j)
        if (sketch_of({d[j]}) != c.sketch.substr(j, 1)) {
          more += "\n    " + (d[j].object.empty() ? std::string("(world)") : d[j].object) + " " + d[j].field;
          ++listed;
        }
      if (!more.empty()) report << "  next differences:" << more << "\n";
      if (d.size() != c.sketch.size())
        report << "  (the state has " << d.size() << " entries against " << c.sketch.size()
               << " expected: objects or components came or went)\n";
    }
    if (opt.dump_dir) {
      // Caught in a string so that the dump's line appears within the report, not ahead of it on
      // the standard output.
      std::ostringstream where;
      write_dump(*opt.dump_dir, name, frame, d, where);
      report << where.str();
    }
  };
  ro.after_frame = [&](engine::world& w, std::int64_t frame) {
    // The last frame counts even off the interval: every 60 with 150 frames checks 60, 120 and
    // 150.
    const bool checkpoint = frame % r.every == 0 || frame == r.frames;
    const bool dump_asked = std::find(opt.dump_at.begin(), opt.dump_at.end(), frame) != opt.dump_at.end();
    if (!checkpoint && !dump_asked) return true;
    // One dump serves the file, the hash and the sketch; frames that need none of them have
    // already returned.
    state_dump d = dump_state(w);
    if (dump_asked && opt.dump_dir) write_dump(*opt.dump_dir, name, frame, d, out);
    if (!checkpoint) return true;
    const std::string h = hash_text(hash_of(d));
    const bool sketched = frame % r.sketch_every == 0 || frame == r.frames;
    if (opt.update) {
      got.push_back({frame, h, sketched ? sketch_of(d) : std::string()});
      return true;
    }
    auto it = expected.find(frame);
    if (it == expected.end()) {
      report << r.path << ": no expected hash at frame " << frame
             << " (the frames or checkpoints changed): write the hashes again with --update\n";
      diverged = true;
      return false;
    }
    if (!diverged) {
      if (it->second->hash == h) {
        last_match = frame;
        return true;
      }
      diverged = true;
      diverged_at = frame;
      report << r.path << ": frame " << frame << " is the first checked frame whose state hash differs (expected "
             << it->second->hash << ", got " << h << "; "
             << (last_match ? "frame " + std::to_string(last_match) + " matched" : std::string("no earlier check"))
             << ")\n";
    }
    // With hashes every 60 and sketches every 120, a divergence at 60 is noted there, and the run
    // goes on to 120 to name the object and field.
    if (it->second->sketch.empty()) return true;  // on to the next frame with a sketch
    if (frame != diverged_at && it->second->hash == h) {
      report << "  frame " << frame << ", the next with a sketch, has the expected state again (a scene change"
             << " may have reset it): compare dumps of two builds at frame " << diverged_at << " with --dump-at\n";
      return false;
    }
    name_difference(d, *it->second, frame);
    return false;
  };

  std::ostringstream run_out;
  int rc = run_headless(ro, run_out, err);
  // A stop from the callback still counts as a successful run, so a divergence passes this test
  // and is handled next. A signal gives a nonzero code and leaves the file unwritten.
  if (rc != exit_ok) {
    err << r.path << ": the replay's run failed (exit " << rc << ")\n";
    return rc;
  }
  if (diverged) {
    err << report.str();
    return exit_diverged;
  }
  if (opt.update) {
    std::ostringstream text;
    for (auto& l : r.head) text << l << '\n';
    text << '\n' << hashes_comment << '\n';
    for (auto& c : got) text << "at " << c.frame << ' ' << c.hash << (c.sketch.empty() ? "" : " ") << c.sketch << '\n';
    // Written beside the replay and then renamed over it, so a failed write leaves the old hashes
    // in place.
    const std::string tmp = r.path + ".tmp";
    {
      std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
      f << text.str();
      f.flush();
      if (!f) {
        err << tmp << ": cannot write\n";
        return exit_internal;
      }
    }
    std::error_code ec;
    std::filesystem::rename(tmp, r.path, ec);
    if (ec) {
      err << r.path << ": cannot replace the file (" << ec.message() << ")\n";
      return exit_internal;
    }
    out << r.path << ": wrote " << got.size() << " hashes (frames " << r.every << " to " << r.frames << ")\n";
    return exit_ok;
  }
  // Catches a run shorter than the hashes: with hashes at 60, 120 and 180 but frames cut to 120,
  // each check passes and last_match stays at 120.
  if (last_match != r.expected.back().frame) {
    err << r.path << ": the run ended before frame " << r.expected.back().frame << ", which has a hash\n";
    return exit_diverged;
  }
  out << r.path << ": " << r.expected.size() << " hashes match (frames " << r.expected.front().frame << " to "
      << last_match << ")\n";
  return exit_ok;
}

}  // namespace app
