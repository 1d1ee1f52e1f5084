// Whole levels as the program runs them headless, their wall time in parts: the load (the level's
// check, building the scene's objects, the nav mesh) apart from the frames, and the whole process
// (started as `sandbox run`, exit included) apart from both. Then the main job, the scripted tour
// of levels/tour.json with its readable log and pictures, in the same parts plus the log and the
// pictures, in this process and as the program itself.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/runner.h"
#include "app/tour.h"
#include "bench_main.h"
#include "platform/nav/nav_build.h"

namespace {

constexpr int tries = 3;

struct level_case {
  const char* name;
  const char* level;
  const char* script;  // "" for none
  double seconds;
};

// The example level alone, Game-1 (the example level with the rabbits, vehicles and what else the
// game's first level adds), and the main job's first leg (start scene, menus, loading screens, then
// Game-1 with its shooters, doors, lever, fuel cans and agent).
const level_case cases[] = {
    {"example_level", "levels/example.json", "", 16},
    {"game1", "levels/game1.json", "", 16},
    {"tour", "levels/start.json", "levels/tour.script", 16},
};

double seconds_since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

/// Runs `args` as a child process with its output thrown away; its wall time in seconds, or a
/// negative number when it did not run to a clean exit.
double process_seconds(const std::vector<std::string>& args, const std::filesystem::path& cwd = {}) {
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const auto t0 = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(127);
    if (std::freopen("/dev/null", "w", stdout) == nullptr || std::freopen("/dev/null", "w", stderr) == nullptr)
      _exit(127);
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  const double wall = seconds_since(t0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? wall : -1;
}

/// The best (smallest) of each part over the runs.
app::wall_parts best_parts(const app::wall_parts& a, const app::wall_parts& b) {
  app::wall_parts p;
  p.check = std::min(a.check, b.check);
  p.build = std::min(a.build, b.build);
  p.nav = std::min(a.nav, b.nav);
  p.frames = std::min(a.frames, b.frames);
  p.log = std::min(a.log, b.log);
  p.picture = std::min(a.picture, b.picture);
  return p;
}

void level_figures(const level_case& c) {
  double best_load = 1e9, best_frames = 1e9, best_process = 1e9, first_load = 0, first_nav = 0;
  app::wall_parts best;
  best.check = best.build = best.nav = best.frames = best.log = best.picture = 1e9;
  for (int i = 0; i < tries; ++i) {
    if (i == 0) engine::nav_detail::forget_built_meshes();  // the first load builds its nav mesh
    app::run_options o;
    o.level = c.level;
    if (*c.script) o.script = c.script;
    o.seconds = c.seconds;
    std::ostringstream out, err;
    app::run_result r;
    try {
      r = app::run_level(o, out, err);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "%s: the run failed: %s\n", c.level, e.what());
      return;
    }
    if (i == 0) first_load = r.parts.load(), first_nav = r.parts.nav;
    best_load = std::min(best_load, r.parts.load());
    best_frames = std::min(best_frames, r.parts.frames);
    best = best_parts(best, r.parts);
    std::vector<std::string> args = {SANDBOX_BINARY, "run", c.level, "--seconds", std::to_string(c.seconds)};
    if (*c.script) args.insert(args.end(), {"--script", c.script});
    const double wall = process_seconds(args);
    if (wall > 0) best_process = std::min(best_process, wall);
  }
  const std::string n = c.name;
  bench::figure(n + "_load_ms", best_load * 1e3, "ms");
  bench::figure(n + "_cold_load_ms", first_load * 1e3, "ms");
  bench::figure(n + "_cold_nav_ms", first_nav * 1e3, "ms");
  bench::figure(n + "_check_ms", best.check * 1e3, "ms");
  bench::figure(n + "_build_ms", best.build * 1e3, "ms");
  bench::figure(n + "_nav_ms", best.nav * 1e3, "ms");
  bench::figure(n + "_sim_s_per_s", c.seconds / best_frames, "sim_s_per_s");
  if (best_process < 1e9) bench::figure(n + "_process_sim_s_per_s", c.seconds / best_process, "sim_s_per_s");
}

/// The main job: in this process (the tour's own parts), and as the program with no arguments.
void main_job_figures() {
  const auto dir = std::filesystem::temp_directory_path() / ("sandbox_level_bench_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  app::tour_totals best;
  double best_wall = 1e9, best_process = 1e9, simulated = 0;
  best.parts.check = best.parts.build = best.parts.nav = best.parts.frames = best.parts.log = best.parts.picture = 1e9;
  for (int i = 0; i < tries; ++i) {
    engine::nav_detail::forget_built_meshes();  // each tour builds its nav meshes as the program does
    app::tour_options t;
    t.file = "levels/tour.json";
    t.pictures = dir / "out";
    app::tour_totals got;
    t.totals = &got;
    // The log as the program writes it, to a file as when its output is redirected.
    std::ofstream out(dir / "log.txt");
    std::ostringstream err;
    if (app::play_tour(t, out, err) != app::exit_ok) {
      std::fprintf(stderr, "the tour failed: %s\n", err.str().c_str());
      break;
    }
    simulated = got.simulated_seconds;
    best_wall = std::min(best_wall, got.wall_seconds);
    best.parts = best_parts(best.parts, got.parts);
    const double wall = process_seconds({SANDBOX_BINARY, "--headless"}, dir);
    if (wall > 0) best_process = std::min(best_process, wall);
  }
  std::filesystem::remove_all(dir);
  if (best_wall >= 1e9) return;
  const auto& p = best.parts;
  bench::figure("main_job_real_time", simulated / best_wall, "x");
  bench::figure("main_job_wall_ms", best_wall * 1e3, "ms");
  bench::figure("main_job_load_ms", p.load() * 1e3, "ms");
  bench::figure("main_job_nav_ms", p.nav * 1e3, "ms");
  bench::figure("main_job_frames_ms", p.frames * 1e3, "ms");
  bench::figure("main_job_log_ms", p.log * 1e3, "ms");
  bench::figure("main_job_picture_ms", p.picture * 1e3, "ms");
  if (best_process < 1e9) bench::figure("main_job_process_real_time", simulated / best_process, "x");
}

}  // namespace

// No Google Benchmark cases: each figure is a whole run, so the arguments bench/run passes on for
// the case runners do not apply here.
int main() {
  for (const auto& c : cases) level_figures(c);
  main_job_figures();
  for (const auto& [name, value] : bench::figures()) std::printf("%s: %s\n", name.c_str(), value.c_str());
  return 0;
}
