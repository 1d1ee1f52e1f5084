// A carried assault57 firing full-auto in the example level: the frame with its shot (fire gate,
// spread, casing, kick, flash, sound object, register_shoot) plus 100 more queued shots, against
// the same level's frame with nothing fired, as a ratio to the same 101 rays cast bare; and the
// heap allocations per frame over a warmed-up minute of fire.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_main.h"
#include "counting_allocator.h"
#include "game/player/vandrel_fps_controller.h"
#include "game/register_game.h"
#include "game/weapons/firearms/firearm.h"
#include "game/weapons/firearms/firearm_models.h"
#include "game/world/shoot_handle.h"
#include "game/world/test_shooter.h"
#include "platform/input/input.h"
#include "platform/level/loader.h"
#include "platform/physics/physics_world.h"
#include "platform/runtime/world.h"
#include "platform/runtime/world_driver.h"

namespace {

using engine::vec3;

// BM_bare_rays_101 casts these plus one ray from the camera. Changing this number changes its ray
// count, while the case and figure names go on saying 101.
constexpr int queued_shots = 100;
constexpr float frame_dt = 1.0f / 60.0f;

/// Holds "Fire1" while `firing`.
struct trigger : engine::input_source {
  bool firing = false;
  // Writes the button on every feed, false included, so clearing `firing` releases the trigger.
  void feed(engine::input_state& in, double) override { in.set_button(engine::button::Fire1, firing); }
};

// A ray drawn once at set-up, so the queued shots and the bare raycasts follow the same lines.
struct shot {
  vec3 pos, dir;
};

// The example level with a gun in hand. `queue` and `gun` point at components that belong to `w`.
// `ok` turns true only at the end of the constructor, so every user checks it before touching
// either pointer.
struct scene {
  engine::world w{game::full_registry(), 7};
  trigger input;
  game::shoot_handle* queue = nullptr;
  game::firearm* gun = nullptr;
  std::vector<shot> shots;
  bool ok = false;

  scene() {
    w.set_log_sink([](engine::log_level, std::string_view) {});
    engine::world_driver::set_input_source(w, &input);
    auto r = engine::load_level(w, "levels/example.json");
    if (!r.ok) {
      for (auto& f : r.faults) std::fprintf(stderr, "%s\n", f.text().c_str());
      return;
    }
    // With the test shooters off, the difference between a firing and a quiet frame comes from
    // this gun and the queued shots.
    for (auto* s : w.find("test_shooters")->get_components_in_children<game::test_shooter>()) s->set_enabled(false);
    queue = w.find("shoot_handle")->get_component<game::shoot_handle>();
    // Components wait for their start until the first frame, so one runs before the player picks
    // anything up.
    w.frame(frame_dt);
    auto* player = w.find("Vandrel_FPS_prefab")->get_component<game::vandrel_fps_controller>();
    player->picking_up("Assault57");
    // The pick-up key and the object's name differ in case here; every_model_allocations takes
    // them from `key` and `type` of the model's row.
    auto* carried = w.find("Vandrel_FPS_prefab/aim_bone/guns/assault57");
    gun = carried ? carried->get_component<game::firearm>() : nullptr;
    if (!queue || !gun) return;
    gun->full_auto = true;
    gun->firerate = 0.1f;
    gun->vertical_force = gun->horizontal_force = 0;
    // About 1.07 billion rounds, so no run empties the magazine, and still within a 32-bit int.
    gun->magazine_current = 1 << 30;
    // A constant seed gives the same fan of shots in every run, which keeps timings comparable:
    // yaw within 40 to either side, pitch from -5 to 25, all from one eye point.
    engine::random_source rnd(11);
    const vec3 eye{0, 1.6f, 0};
    for (int i = 0; i < queued_shots; ++i) {
      const float yaw = rnd.range(-40.0f, 40.0f);
      const float pitch = rnd.range(-5.0f, 25.0f);
      shots.push_back({eye, engine::quat::euler(pitch, yaw, 0) * vec3::forward()});
    }
    ok = true;
  }
  // Shots are registered before the world steps, so the queue's pass in this same frame can
  // resolve them.
  void frame(bool firing) {
    input.firing = firing;
    if (firing)
      for (auto& s : shots) queue->register_shoot(s.pos, s.dir, 20);
    w.frame(frame_dt);
  }
};

// Built on first use and shared, because Google Benchmark may call a case several times while it
// settles the iteration count, and each call would otherwise load and warm up again. State
// therefore carries over from case to case. The scene is never deleted, so no teardown runs at
// exit.
scene& shared_scene() {
  static scene* s = [] {
    auto* sc = new scene();
    if (sc->ok)
      for (int i = 0; i < 600; ++i) sc->frame(true);  // ten seconds: casings and sounds reach their steady count
    return sc;
  }();
  return *s;
}

void BM_firing_frame(benchmark::State& state) {
  auto& s = shared_scene();
  // A skipped run is dropped by the collecting reporter, so its figure is missing from the summary
  // rather than zero.
  if (!s.ok) return state.SkipWithError("example level did not load");
  for (auto _ : state) s.frame(true);
}
// The unit only affects the console table. The reporter converts back to ns and the rule in main
// scales by 1e-3: 850 us is stored as 850,000 ns and reported as 850 us.
BENCHMARK(BM_firing_frame)->Unit(benchmark::kMicrosecond);

void BM_quiet_frame(benchmark::State& state) {
  auto& s = shared_scene();
  if (!s.ok) return state.SkipWithError("example level did not load");
  for (auto _ : state) s.frame(false);
  // Runs after the timed loop has ended, so these frames do not enter the measurement.
  for (int i = 0; i < 600; ++i) s.frame(true);  // back to the steady firing state for the next case
}
BENCHMARK(BM_quiet_frame)->Unit(benchmark::kMicrosecond);

void BM_bare_rays_101(benchmark::State& state) {
  auto& s = shared_scene();
  if (!s.ok) return state.SkipWithError("example level did not load");
  auto& physics = s.w.physics();
  // Built from the queue's own mask, so a change to that mask carries over to the baseline.
  const auto filter = engine::layer_filter::skip(s.queue->mask);
  auto* cam = s.gun->Cam.get();
  int hits = 0;
  for (auto _ : state) {
    engine::raycast_hit hit;
    hits += physics.raycast(cam->transform().position(), cam->transform().forward(), engine::infinite_distance, filter, hit);
    for (auto& sh : s.shots) hits += physics.raycast(sh.pos, sh.dir, engine::infinite_distance, filter, hit);
    // Keeps the compiler from discarding the raycasts, whose results are otherwise unused.
    benchmark::DoNotOptimize(hits);
  }
}
BENCHMARK(BM_bare_rays_101)->Unit(benchmark::kMicrosecond);

/// One load of pumpgun_a: its seven pellets registered and resolved by the queue's pass, against
/// the same seven rays cast bare.
void BM_pellet_load_7(benchmark::State& state) {
  auto& s = shared_scene();
  if (!s.ok) return state.SkipWithError("example level did not load");
  auto* o = s.w.find_path("Vandrel_FPS_prefab/aim_bone/guns/pumpgun_a");
  auto* pump = o ? o->get_component<game::firearm>() : nullptr;
  if (!pump) return state.SkipWithError("no pumpgun_a");
  // This gun is looked up, not picked up, so it borrows the carried gun's queue reference before
  // registering pellets.
  pump->shoot_handle = s.gun->shoot_handle;
  pump->spread_height = 0.05f;
  for (auto _ : state) {
    // Calls the gun and the queue directly instead of stepping the world, so the rest of a frame
    // stays out of the time. The pellet count comes from the model, while BM_bare_rays_7 has 7
    // written in; the two must agree for the ratio to hold.
    for (int i = 0; i < pump->model().pellets; ++i) pump->shoot_raycast();
    s.queue->update();
  }
}
BENCHMARK(BM_pellet_load_7)->Unit(benchmark::kMicrosecond);

void BM_bare_rays_7(benchmark::State& state) {
  auto& s = shared_scene();
  if (!s.ok) return state.SkipWithError("example level did not load");
  auto& physics = s.w.physics();
  const auto filter = engine::layer_filter::skip(s.queue->mask);
  auto* cam = s.gun->Cam.get();
  engine::random_source rnd(3);
  int hits = 0;
  for (auto _ : state) {
    for (int i = 0; i < 7; ++i) {
      engine::raycast_hit hit;
      // The offsets are drawn inside the timed loop, so the baseline includes two random draws and
      // a transform per ray. An offset of 0.05 at depth 1 tilts the ray by about 2.9 degrees.
      const vec3 d = cam->transform().transform_direction({rnd.range(-0.05f, 0.05f), rnd.range(-0.05f, 0.05f), 1});
      hits += physics.raycast(cam->transform().position(), d, engine::infinite_distance, filter, hit);
    }
    benchmark::DoNotOptimize(hits);
  }
}
BENCHMARK(BM_bare_rays_7)->Unit(benchmark::kMicrosecond);

/// Heap allocations per frame while every model fires in turn (60 frames each, after one warm-up
/// pass over the models).
void every_model_allocations() {
  auto& s = shared_scene();
  if (!s.ok) return;
  auto* player = s.w.find("Vandrel_FPS_prefab")->get_component<game::vandrel_fps_controller>();
  std::size_t worst = 0, total = 0, frames = 0;
  for (int pass = 0; pass < 2; ++pass)
    for (const auto& row : game::firearm_models()) {
      player->picking_up(std::string(row.key));
      auto* o = s.w.find("Vandrel_FPS_prefab/aim_bone/guns/" + std::string(row.type));
      if (auto* g = o ? o->get_component<game::firearm>() : nullptr) {
        g->full_auto = true;
        g->magazine_current = 1 << 30;
      }
      s.frame(false);  // the pellet guns arm on a released trigger
      for (int i = 0; i < 60; ++i) {
        const std::size_t before = bench::allocation_count();
        s.frame(true);
        // The first pass fires every model without recording, so one-time allocations on first use
        // stay out of the figures.
        if (pass == 0) continue;
        const std::size_t n = bench::allocation_count() - before;
        worst = std::max(worst, n);
        total += n;
        ++frames;
      }
    }
  bench::figure("firearm_every_model_frame_allocations_worst", static_cast<double>(worst), "count");
  bench::figure("firearm_every_model_frame_allocations_mean", static_cast<double>(total) / static_cast<double>(frames), "count");
}

/// Most heap allocations of one frame over a warmed-up minute of full-auto fire.
void allocation_figure() {
  auto& s = shared_scene();
  if (!s.ok) return;
  std::size_t worst = 0, total = 0;
  // 60 seconds at 60 frames each. If a filter skipped every timed case, shared_scene() builds and
  // warms the level here first.
  const int frames = 3600;
  for (int i = 0; i < frames; ++i) {
    const std::size_t before = bench::allocation_count();
    s.frame(true);
    const std::size_t n = bench::allocation_count() - before;
    worst = std::max(worst, n);
    total += n;
  }
  bench::figure("firearm_fire_frame_allocations_worst", static_cast<double>(worst), "count");
  bench::figure("firearm_fire_frame_allocations_mean", static_cast<double>(total) / frames, "count");
}

}  // namespace

int main(int argc, char** argv) {
  // The first name in each rule must equal the registered case name, since bench::main silently
  // passes over a rule without a matching run. The second must equal the string compared in the
  // loop below.
  return bench::main(argc, argv,
                     {{"BM_firing_frame", "firearm_firing_frame", "us", 1e-3},
                      {"BM_quiet_frame", "firearm_quiet_frame", "us", 1e-3},
                      {"BM_bare_rays_101", "bare_rays_101", "us", 1e-3},
                      {"BM_pellet_load_7", "pellet_load_7", "us", 1e-3},
                      {"BM_bare_rays_7", "bare_rays_7", "us", 1e-3}},
                     [] {
                       // Goes first because every_model_allocations changes the gun the player
                       // carries in the shared scene.
                       allocation_figure();
                       every_model_allocations();
                       // A figure that was not produced leaves its value at 0, and the checks on
                       // `bare` and `bare7` then prevent a division by zero.
                       double firing = 0, quiet = 0, bare = 0, pellets = 0, bare7 = 0;
                       for (auto& [name, value] : bench::figures()) {
                         // Values are stored as text such as "1235 us"; atof stops at the space.
                         // They were rounded to four significant digits, so the ratios inherit
                         // that rounding.
                         if (name == "firearm_firing_frame") firing = std::atof(value.c_str());
                         if (name == "firearm_quiet_frame") quiet = std::atof(value.c_str());
                         if (name == "bare_rays_101") bare = std::atof(value.c_str());
                         if (name == "pellet_load_7") pellets = std::atof(value.c_str());
                         if (name == "bare_rays_7") bare7 = std::atof(value.c_str());
                       }
                       // Subtracting the quiet frame removes the level's own cost: 900 us firing,
                       // 700 us quiet and 100 us bare give 2x. The ratios are added after the
                       // loop, as growing the vector inside it would invalidate the iteration.
                       if (bare > 0) bench::figure("firearm_shots_vs_bare_rays", (firing - quiet) / bare, "x");
                       if (bare7 > 0) bench::figure("pellet_load_vs_bare_rays", pellets / bare7, "x");
                     });
}
