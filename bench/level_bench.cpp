// Whole levels as the program runs them headless: simulated seconds per wall-clock second for the
// main job's tour (start scene, menus, loading screens, the first game level with its shooters,
// doors, lever, fuel cans and agent) and for the example level alone. No trace, no picture: the
// figure is the game and engine at work.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <sstream>

#include "app/runner.h"
#include "bench_main.h"

namespace {

/// Best of three runs of `seconds` of game time, as simulated seconds per wall second.
double sim_seconds_per_second(const std::string& level, const std::string& script, double seconds) {
  double best = 0;
  for (int i = 0; i < 3; ++i) {
    app::run_options o;
    o.level = level;
    if (!script.empty()) o.script = script;
    o.seconds = seconds;
    std::ostringstream out, err;
    const auto t0 = std::chrono::steady_clock::now();
    const int rc = app::run_headless(o, out, err);
    const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - t0;
    if (rc != app::exit_ok) {
      std::fprintf(stderr, "%s: run failed (%d): %s\n", level.c_str(), rc, err.str().c_str());
      return 0;
    }
    best = std::max(best, seconds / wall.count());
  }
  return best;
}

}  // namespace

// No Google Benchmark cases: each figure is a whole run, so the arguments bench/run passes on for
// the case runners do not apply here.
int main() {
  bench::figure("tour_sim_s_per_s", sim_seconds_per_second("levels/start.json", "levels/tour.script", 16), "sim_s_per_s");
  bench::figure("example_level_sim_s_per_s", sim_seconds_per_second("levels/example.json", "", 16), "sim_s_per_s");
  for (const auto& [name, value] : bench::figures()) std::printf("%s: %s\n", name.c_str(), value.c_str());
  return 0;
}
