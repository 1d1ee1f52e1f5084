#pragma once
// The main job's scripted tour: a list of legs (levels/tour.json), each a headless run of one level
// with one input script, played in order with a readable log and one picture per scene visited.
//
// tour.json: { "legs": [ { "name": "menus", "level": "start.json", "script": "tour.script",
//                          "about": "...", "seconds": 16, "frames": 960, "seed": 1 }, ... ] }
// Files are relative to tour.json. docs/sandbox.md describes how a leg is added.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "app/runner.h"

namespace app {

struct tour_leg {
  std::string name;
  std::string about;
  std::filesystem::path level;
  std::optional<std::filesystem::path> script;
  std::optional<double> seconds;
  std::optional<std::int64_t> frames;
  std::uint64_t seed = 1;
};

/// Reads a tour file; throws input_error naming the file, the leg and the key at fault.
std::vector<tour_leg> read_tour(const std::filesystem::path& file);

/// The legs played, added up.
struct tour_totals {
  std::int64_t frames = 0;
  double simulated_seconds = 0;
  double wall_seconds = 0;  // the whole tour, reading the tour file included
  wall_parts parts;
};

struct tour_options {
  std::filesystem::path file;
  /// Only the legs of these names (all when empty), still in the tour's order.
  std::vector<std::string> only;
  /// Pictures go to <pictures>/sandbox-<scene>.png.
  std::filesystem::path pictures = "out";
  /// When set, gets what the legs played added up (the benchmarks read the wall time's parts).
  tour_totals* totals = nullptr;
};

/// "7143 frames, 119.05 s simulated in 3.70 s, 32x real time; load 0.21 s (check 0.02, build 0.05,
/// nav 0.14), frames 2.90 s, log 0.20 s, pictures 0.40 s": the tour's closing line on the errors.
std::string totals_text(const tour_totals& t);

/// Plays the tour; the readable log on `out`, faults on `err`. Returns an exit code.
int play_tour(const tour_options& opt, std::ostream& out, std::ostream& err);

}  // namespace app
