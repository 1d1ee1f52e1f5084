// Vehicles: one physics step with the quad and the eight-wheeler driving (their physics passes and
// the engine's step) as a ratio to the same Bullet world stepped bare (goal <= 1.2); Game-1 with both
// vehicles driving and 30 rabbits hunting, in simulated seconds per wall second (goal >= 200); and
// the heap allocations of a steady driving frame (goal 0).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "bench_main.h"
#include "counting_allocator.h"
#include "game/register_game.h"
#include "game/vehicles/controll_8x8.h"
#include "game/vehicles/quad_controll.h"
#include "platform/input/input.h"
#include "platform/level/loader.h"
#include "platform/physics/backend.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/runtime/world.h"
#include "platform/runtime/world_driver.h"

namespace {

using engine::vec3;

constexpr float frame_dt = 1.0f / 60;
constexpr float step_dt = 0.02f;

/// Holds the throttle and, every other second, the steering, so both vehicles drive in loops.
struct throttle : engine::input_source {
  void feed(engine::input_state& in, double t) override {
    in.set_key(engine::key::W, true);
    in.set_key(engine::key::D, static_cast<long>(t) % 2 == 0);
  }
};

/// A level with both vehicles, each with a seated driver holding the throttle.
struct driving {
  engine::world w{game::full_registry()};
  throttle input;
  game::quad_controll* quad = nullptr;
  game::controll_8x8* tank = nullptr;
  struct start_pose {
    engine::game_object* o;
    vec3 p;
    engine::quat r;
  };
  std::vector<start_pose> starts;

  /// `vehicles_only`: everything but the vehicles, the floor and what they use is removed.
  driving(const char* level, bool vehicles_only) {
    w.set_log_sink([](engine::log_level, std::string_view) {});
    if (!engine::load_level(w, level).ok) {
      std::fprintf(stderr, "%s does not load\n", level);
      return;
    }
    if (vehicles_only) {
      const std::set<std::string> keep = {"floor", "quad", "eight_wheeler", "targets", "shoot_handle", "rycle",
                                          "props_active", "Vandrel_FPS_prefab"};
      for (auto* o : std::vector<engine::game_object*>(w.roots()))
        if (!keep.count(o->name())) w.destroy(*o);
    }
    engine::world_driver::set_input_source(w, &input);
    w.frame(frame_dt);
    auto* q = w.find("quad");
    auto* e = w.find("eight_wheeler");
    auto* player = w.find("Vandrel_FPS_prefab");
    if (!q || !e || !player) return;
    quad = q->get_component<game::quad_controll>();
    tank = e->get_component<game::controll_8x8>();
    quad->enter_vehicle(*player, 0);
    tank->enter_vehicle(w.create_object("second_driver"), 0);
    for (auto* o : {q, e}) starts.push_back({o, o->transform().position(), o->transform().rotation()});
  }
  bool ok() const { return quad && tank; }
  /// Puts both vehicles back where they started, at rest (they would leave the floor).
  void reset() {
    for (auto& s : starts) {
      s.o->transform().set_position_and_rotation(s.p, s.r);
      if (auto* rb = s.o->get_component<engine::rigidbody>()) rb->set_velocity({}), rb->set_angular_velocity({});
    }
  }
  void run(double seconds) {
    const int frames = static_cast<int>(seconds / frame_dt + 0.5);
    for (int i = 0; i < frames; ++i) w.frame(frame_dt);
  }
};

driving& vehicles_world() {
  static driving d("levels/example.json", true);
  static bool warm = [] {
    d.run(2.0);  // full throttle reached, wheels on the ground
    return true;
  }();
  (void)warm;
  return d;
}

/// The engine's physics step: both vehicles' physics passes, then the step with its syncs,
/// write-backs and contact reports.
void BM_vehicle_step_engine(benchmark::State& state) {
  auto& d = vehicles_world();
  if (!d.ok()) return state.SkipWithError("no vehicles");
  int n = 0;
  for (auto _ : state) {
    if (++n % 150 == 0) {
      state.PauseTiming();
      d.reset();
      state.ResumeTiming();
    }
    d.quad->fixed_update();
    d.tank->fixed_update();
    d.w.physics().fixed_step(step_dt);
  }
}
BENCHMARK(BM_vehicle_step_engine)->Unit(benchmark::kMicrosecond);

/// The same Bullet world (bodies, colliders, the two raycast vehicles) stepped bare.
void BM_vehicle_step_bare(benchmark::State& state) {
  auto& d = vehicles_world();
  if (!d.ok()) return state.SkipWithError("no vehicles");
  btDiscreteDynamicsWorld& dyn = *engine::physics_detail::backend_of(d.w.physics()).dynamics;
  int n = 0;
  for (auto _ : state) {
    if (++n % 150 == 0) {
      state.PauseTiming();
      d.reset();
      d.w.physics().sync();
      state.ResumeTiming();
    }
    dyn.stepSimulation(step_dt, 0, step_dt);
  }
}
BENCHMARK(BM_vehicle_step_bare)->Unit(benchmark::kMicrosecond);

/// Game-1 with both vehicles driving and 30 rabbits: best of three runs of 10 s after 2 s of warm-up.
double game1_speed() {
  double best = 0;
  for (int i = 0; i < 3; ++i) {
    driving d("levels/game1.json", false);
    if (!d.ok()) return 0;
    auto* tpl = d.w.find_template("killer_bunny");
    if (!tpl) return 0;
    engine::random_source rnd(3);
    for (int k = 0; k < 30; ++k)
      d.w.instantiate(*tpl, {rnd.range(-34.0f, 34.0f), 0, rnd.range(-30.0f, -4.0f)}, engine::quat::identity());
    d.run(2.0);
    const double seconds = 10;
    const auto t0 = std::chrono::steady_clock::now();
    for (int s = 0; s < 5; ++s) {
      d.run(seconds / 5);
      d.reset();
    }
    const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - t0;
    best = std::max(best, seconds / wall.count());
  }
  return best;
}

/// Most heap allocations of one frame while both vehicles drive (seated drivers, throttle held,
/// steering on and off), after the warm-up.
void steady_allocations() {
  auto& d = vehicles_world();
  if (!d.ok()) return;
  std::size_t most = 0;
  for (int i = 0; i < 600; ++i) {
    if (i % 120 == 0) d.reset();
    const auto before = bench::allocation_count();
    d.w.frame(frame_dt);
    most = std::max(most, bench::allocation_count() - before);
  }
  bench::figure("vehicles_steady_driving_frame_allocations", static_cast<double>(most), "count");
}

}  // namespace

int main(int argc, char** argv) {
  return bench::main(argc, argv,
                     {{"BM_vehicle_step_engine", "vehicles_physics_step", "us", 1e-3},
                      {"BM_vehicle_step_bare", "vehicles_physics_step_bare_bullet", "us", 1e-3}},
                     [] {
                       auto& f = bench::figures();
                       auto value = [&](const std::string& name) {
                         for (auto& [n, v] : f)
                           if (n == name) return std::stod(v);
                         return 0.0;
                       };
                       const double engine_us = value("vehicles_physics_step");
                       const double bare_us = value("vehicles_physics_step_bare_bullet");
                       if (engine_us > 0 && bare_us > 0) bench::figure("vehicles_step_vs_bullet", engine_us / bare_us, "x");
                       bench::figure("game1_vehicles_30_rabbits_speed", game1_speed(), "x");
                       steady_allocations();
                     });
}
