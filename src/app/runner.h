#pragma once
// The headless run: load a level, play an input script into it for a number of frames, and write
// the trace, watched fields, a readable log and a picture as asked.
#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace engine {
class component_registry;
class world;
}  // namespace engine

namespace app {

/// Exit codes of the program.
/// exit_internal also stands for output that could not be written (the message says which).
enum exit_code : int { exit_ok = 0, exit_internal = 1, exit_bad_input = 2, exit_diverged = 3 };

/// Bad arguments, level, script or watch: the run does not start (exit 2).
class input_error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// Output the program cannot write (a full device, a closed pipe): the run stops (exit 1) and the
/// message names what and why.
class output_error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// Every component type of the engine and the game, registered once.
const engine::component_registry& full_registry();

struct run_options {
  std::string level;
  std::optional<std::string> script;
  std::optional<double> seconds;
  std::optional<std::int64_t> frames;
  double dt = 1.0 / 60.0;
  std::uint64_t seed = 1;
  std::optional<std::string> trace_file;
  std::vector<std::string> watches;
  std::optional<std::string> picture;
  std::optional<std::string> settings;
  /// The level set's folder tree (includes stay in it); default: the level's folder.
  std::optional<std::string> root;
  /// Tell what happens in words on `out`.
  bool readable_log = false;
  /// Input from a seeded random player (keys, mouse, clicks) instead of a script: soak runs.
  bool random_input = false;
  /// A `hash` trace event with the state hash every this many frames (0: none).
  std::int64_t hash_every = 0;
  /// The state hash at the end of the run on `out`, as `hash: <16 hex digits>`.
  bool print_hash = false;
  /// Called after every frame with the number of frames run so far (replays check hashes here);
  /// returning false ends the run there.
  std::function<bool(engine::world&, std::int64_t)> after_frame;
  /// When set, a picture of every scene the run visits, named by this from the scene's name,
  /// written as the scene is left and at the end.
  std::function<std::string(const std::string& scene)> scene_pictures;
  /// No closing line on `err` (frames, time, files written).
  bool quiet = false;
  /// Show progress on `err` once the run has taken about 2 s of wall time (for a terminal).
  bool progress = false;
};

/// Where a run's wall time went, in seconds.
struct wall_parts {
  double check = 0;    // reading and checking the level file before it loads
  double build = 0;    // making the scene's objects: the first scene and every scene change, nav apart
  double nav = 0;      // nav mesh builds
  double frames = 0;   // the frames, without scene changes, readable log and pictures
  double log = 0;      // the readable log: trace lines told in words, and its writes
  double picture = 0;  // following the run for the pictures, drawing and encoding them
  double load() const { return check + build + nav; }
  double total() const { return load() + frames + log + picture; }
  wall_parts& operator+=(const wall_parts& o);
};

/// What a run did.
struct run_result {
  std::int64_t frames = 0;
  double simulated_seconds = 0;
  double wall_seconds = 0;
  /// Objects the world holds at the end (templates counted).
  std::size_t objects = 0;
  wall_parts parts;
  /// Files written (trace, pictures), in order.
  std::vector<std::string> files;
  /// SIGINT or SIGTERM that ended the run before its last frame; 0 when it ran to the end.
  int stopped_by = 0;
};

/// Runs headless and returns what the run did; throws input_error on bad input and
/// std::exception on an internal failure.
run_result run_level(const run_options& opt, std::ostream& out, std::ostream& err);

/// Parses "0.016", "1/60".
std::optional<double> parse_seconds(const std::string& text);

/// Refuses a --dt, --seconds, --frames or --hash-every out of range (input_error).
void check_run_numbers(const run_options& opt);

/// Frames of `dt` that `seconds` of game time take, rounded up.
std::int64_t frames_for(double seconds, double dt);

/// "960 frames, 16.00 s simulated in 0.54 s, 57 objects; wrote out/t.jsonl, out/p.png": the closing
/// line of a run.
std::string run_summary(const run_result& r);

/// Runs headless. Messages about bad input go to `err`, and, unless quiet, the closing line of the
/// run (run_summary); returns an exit code. SIGINT or SIGTERM ends the run after the frame in
/// progress, with the trace whole (exit 128 + the signal).
int run_headless(const run_options& opt, std::ostream& out, std::ostream& err);

/// What keeps `level` from being read as a level file ("FILE: no such level file"), or "".
std::string level_file_problem(const std::string& level);

/// Loads a level into `w` with the program's usual set-up (settings applied to the clock).
/// Throws input_error listing every fault.
/// `check_seconds`, when given, gets the wall time of the check.
void load_into(engine::world& w, const std::string& level, const std::string& root = {},
               double* check_seconds = nullptr);

}  // namespace app
