#pragma once
// Golden replays (docs/replays.md): a level, an input script, a seed and a number of frames, with
// the state hash the run must reach at set frames. `sandbox replay FILE` plays one and names the
// first checked frame whose hash differs, and there the first object and field that differ;
// `--update` writes the hashes of this build into the file.
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace app {

struct replay_checkpoint {
  std::int64_t frame = 0;
  std::string hash;    // 16 hex digits
  std::string sketch;  // one letter per state entry (state_hash.h); empty on checkpoints without one
};

struct replay_file {
  std::string path;
  std::string level;
  std::optional<std::string> script;
  std::uint64_t seed = 1;
  std::string dt = "1/60";
  std::int64_t frames = 0;
  std::int64_t every = 60;  // a checkpoint every this many frames, and at the last frame
  std::int64_t sketch_every = 0;  // checkpoints with a sketch (a multiple of every; 0: every one)
  std::vector<std::string> head;  // the lines before the hashes, kept as written by --update
  std::vector<replay_checkpoint> expected;
};

/// Reads a replay file; throws input_error naming the file, line and what is wrong.
replay_file read_replay(const std::string& path);

struct replay_options {
  std::string file;
  bool update = false;               // write this build's hashes into the file
  std::optional<std::string> dump_dir;  // where state dumps go (a divergence, --dump-at)
  std::vector<std::int64_t> dump_at;    // frames whose state to dump
};

/// Plays a replay. Exit codes: 0 every hash matches (or the file was updated), 2 bad file,
/// 3 diverged.
int run_replay(const replay_options& opt, std::ostream& out, std::ostream& err);

}  // namespace app
