// The frame loop's own cost: routine resumes, a frame of many components, heap allocations in a
// steady frame. Goals: <= 30 ns per resume with 10,000 live routines, <= 50 us for a frame of
// 10,000 components with an empty update, 0 allocations in a steady frame.
#include "counting_allocator.h"
#include "game/register_game.h"
#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>

#include "bench_main.h"
#include "platform/level/platform_components.h"
#include "platform/scene/registry.h"
#include "platform/physics/colliders.h"
#include "platform/physics/rigidbody.h"
#include "platform/runtime/world.h"


namespace {

using engine::next_frame;
using engine::routine;
using engine::wait_seconds;

const engine::component_registry& registry() { return game::full_registry(); }

constexpr float frame_dt = 1.0f / 60.0f;

struct empty_update : engine::component {
  void update() override {}
};

struct ticking : engine::component {
  int ticks = 0;
  void fixed_update() override { ++ticks; }
  void update() override { ++ticks; }
  void late_update() override { ++ticks; }
  routine every_frame() {
    for (;;) co_await next_frame();
  }
  routine every(float seconds) {
    for (;;) {
      co_await wait_seconds(seconds);
      ++ticks;
    }
  }
};

// 10,000 live routines, each resumed every frame; 100 components carry 100 routines each.
void BM_routine_resume_next_frame(benchmark::State& state) {
  engine::world w(registry());
  for (int i = 0; i < 100; ++i) {
    auto& c = w.create_object("r").add_component<ticking>();
    for (int k = 0; k < 100; ++k) c.start_routine(c.every_frame());
  }
  w.frame(frame_dt);
  for (auto _ : state) w.frame(frame_dt);
  state.counters["resumes_per_frame"] = 10000;
}
BENCHMARK(BM_routine_resume_next_frame);

// 10,000 live routines with timed waits spread over 0.1..1 s: a fraction is due in any frame.
void BM_routine_resume_timed(benchmark::State& state) {
  engine::world w(registry());
  std::vector<ticking*> owners;
  for (int i = 0; i < 100; ++i) {
    auto& c = w.create_object("r").add_component<ticking>();
    owners.push_back(&c);
    for (int k = 0; k < 100; ++k) c.start_routine(c.every(0.1f + 0.9f * static_cast<float>(k) / 100));
  }
  for (int i = 0; i < 120; ++i) w.frame(frame_dt);
  auto ticks = [&] {
    long t = 0;
    for (auto* c : owners) t += c->ticks;
    return t;
  };
  long before = ticks();
  for (auto _ : state) w.frame(frame_dt);
  double resumes = static_cast<double>(ticks() - before) / static_cast<double>(state.iterations());
  state.counters["resumes_per_frame"] = resumes;
}
BENCHMARK(BM_routine_resume_timed);

// A frame (update, late update, the fixed steps due) of 10,000 components with an empty update.
void BM_frame_10000_empty_updates(benchmark::State& state) {
  engine::world w(registry());
  for (int i = 0; i < 10000; ++i) w.create_object("o").add_component<empty_update>();
  w.frame(frame_dt);
  for (auto _ : state) w.frame(frame_dt);
}
BENCHMARK(BM_frame_10000_empty_updates)->Unit(benchmark::kMicrosecond);

// Heap allocations in the frames of a steady scene: hooks in every slot, routines on next_frame
// and on timed waits, nested objects, some inactive ones and templates; with `bodies`, also rigid
// bodies resting on a floor (the physics step and its contact reports). The largest count of any
// one frame of two simulated seconds.
std::size_t steady_frame_allocations(bool bodies) {
  engine::world w(registry());
  if (bodies) {
    auto& floor = w.create_object("floor");
    floor.add_component<engine::box_collider>().size = {100, 1, 100};
    floor.transform().set_position({0, -0.5f, 0});
    for (int i = 0; i < 50; ++i) {
      auto& box = w.create_object("box");
      box.transform().set_position({static_cast<float>(i % 10) * 2 - 10, 0.5f + static_cast<float>(i / 10) * 1.5f, 0});
      box.add_component<engine::box_collider>();
      box.add_component<engine::rigidbody>();
    }
  }
  auto& tpl = w.create_template("template");
  tpl.add_component<ticking>();
  for (int i = 0; i < 500; ++i) {
    auto& parent = w.create_object("parent");
    auto& child = w.create_object("child", &parent);
    auto& a = parent.add_component<ticking>();
    auto& b = child.add_component<ticking>();
    a.start_routine(a.every_frame());
    b.start_routine(b.every(0.05f + 0.001f * static_cast<float>(i)));
    if (i % 10 == 0) child.set_active(false);
  }
  for (int i = 0; i < 120; ++i) w.frame(frame_dt);
  std::size_t worst = 0;
  for (int i = 0; i < 120; ++i) {
    std::size_t before = bench::allocation_count();
    w.frame(frame_dt);
    worst = std::max(worst, bench::allocation_count() - before);
  }
  return worst;
}

}  // namespace

int main(int argc, char** argv) {
  return bench::main(argc, argv,
                     {{"BM_routine_resume_next_frame", "routine_resume", "ns", 1.0 / 10000},
                      {"BM_routine_resume_timed", "routine_resume_timed", "ns", 1, "resumes_per_frame"},
                      {"BM_frame_10000_empty_updates", "frame_10000_empty_updates", "us", 1e-3}},
                     [] {
                       bench::figure("steady_frame_allocations", static_cast<double>(steady_frame_allocations(false)), "count");
                       bench::figure("steady_physics_frame_allocations", static_cast<double>(steady_frame_allocations(true)),
                                     "count");
                     });
}
