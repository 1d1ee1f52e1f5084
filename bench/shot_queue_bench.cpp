// The shot queue against the example level: one pass resolving 1,000 shots (ray cast, tag dispatch,
// pooled effects, damage and pushes), as a ratio to the same 1,000 bare engine ray casts, and the
// heap allocations of a warmed-up pass and frame (goal: 0; the queue and pools keep their storage).
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "bench_main.h"
#include "counting_allocator.h"
#include "game/enemies/killer_bunny.h"
#include "game/register_game.h"
#include "game/world/shoot_handle.h"
#include "game/world/test_shooter.h"
#include "platform/level/loader.h"
#include "platform/level/platform_components.h"
#include "platform/scene/registry.h"
#include "platform/physics/backend.h"
#include "platform/physics/physics_world.h"
#include "platform/runtime/world.h"

namespace {
volatile bool in_pass = false;
volatile bool in_frame = false;  // set around the measured pass (a breakpoint condition when hunting)
}  // namespace

namespace {

using engine::vec3;

constexpr int shots_per_frame = 1000;
constexpr float frame_dt = 1.0f / 60.0f;

const engine::component_registry& registry() { return game::full_registry(); }

struct shot {
  vec3 pos, dir;
};

/// The example level with its test shooters switched off, and 1,000 shots from the player's eye
/// fanned over the props, doors, walls and floor ahead.
struct scene {
  engine::world w{registry(), 7};
  game::shoot_handle* queue = nullptr;
  std::vector<shot> shots;
  bool ok = false;

  scene() {
    w.set_log_sink([](engine::log_level, std::string_view) {});
    auto r = engine::load_level(w, "levels/example.json");
    if (!r.ok) {
      for (auto& f : r.faults) std::fprintf(stderr, "%s\n", f.text().c_str());
      return;
    }
    for (auto* s : w.find("test_shooters")->get_components_in_children<game::test_shooter>()) s->set_enabled(false);
    // Rabbits that walk into the fan would die there: the figures are of the props and walls.
    for (auto* root : w.roots())
      for (auto* r : root->get_components_in_children<game::killer_bunny>()) r->object().set_active(false);
    auto* q = w.find("shoot_handle");
    queue = q ? q->get_component<game::shoot_handle>() : nullptr;
    if (!queue) return;
    engine::random_source rnd(11);
    const vec3 eye{0, 1.6f, 0};
    for (int i = 0; i < shots_per_frame; ++i) {
      const float yaw = rnd.range(-40.0f, 40.0f);
      const float pitch = rnd.range(-5.0f, 25.0f);  // positive pitches down
      shots.push_back({eye, engine::quat::euler(pitch, yaw, 0) * vec3::forward()});
    }
    ok = true;
  }
  void register_all() {
    for (auto& s : shots) queue->register_shoot(s.pos, s.dir, 20);
  }
  /// Frames with 1,000 shots each until what breaks has broken and the queue has its size.
  void warm_up() {
    for (int i = 0; i < 120; ++i) {
      register_all();
      w.frame(frame_dt);
    }
  }
};

scene& shared_scene() {
  static scene* s = [] {
    auto* sc = new scene();
    if (sc->ok) sc->warm_up();
    return sc;
  }();
  return *s;
}

void BM_shot_queue_pass(benchmark::State& state) {
  auto& s = shared_scene();
  if (!s.ok) {
    state.SkipWithError("example level did not load");
    return;
  }
  for (auto _ : state) {
    s.register_all();
    s.queue->update();  // the per-frame pass alone
    state.PauseTiming();
    s.w.frame(frame_dt);  // the rest of the frame: removals, physics
    state.ResumeTiming();
  }
  state.counters["shots"] = shots_per_frame;
}
BENCHMARK(BM_shot_queue_pass)->Unit(benchmark::kMicrosecond);

void BM_bare_ray_casts(benchmark::State& state) {
  auto& s = shared_scene();
  if (!s.ok) {
    state.SkipWithError("example level did not load");
    return;
  }
  auto& physics = s.w.physics();
  const auto filter = engine::layer_filter::skip(s.queue->mask);
  int hits = 0;
  for (auto _ : state) {
    for (auto& sh : s.shots) {
      engine::raycast_hit hit;
      hits += physics.raycast(sh.pos, sh.dir, engine::infinite_distance, filter, hit);
    }
    benchmark::DoNotOptimize(hits);
  }
  state.counters["hits"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_bare_ray_casts)->Unit(benchmark::kMicrosecond);

/// The same rays as bare `btCollisionWorld::rayTest` on the same Bullet world, with a callback that
/// skips the shooter's own capsule (the player's character controller) as the queue's mask does.
/// Each ray ends where the queue's unlimited ray ends (just past the far side of the world).
void BM_bullet_ray_tests(benchmark::State& state) {
  auto& s = shared_scene();
  if (!s.ok) {
    state.SkipWithError("example level did not load");
    return;
  }
  auto& be = engine::physics_detail::backend_of(s.w.physics());
  be.sync_if_needed();
  const btCollisionObject* shooter = nullptr;
  for (auto& c : be.colliders)
    if (c->c->kind() == engine::collider_kind::character && c->object) shooter = c->object.get();
  struct skip_shooter : btCollisionWorld::ClosestRayResultCallback {
    const btCollisionObject* self = nullptr;
    skip_shooter(const btVector3& a, const btVector3& b) : ClosestRayResultCallback(a, b) {}
    bool needsCollision(btBroadphaseProxy* p) const override {
      if (p->m_clientObject == self) return false;
      return ClosestRayResultCallback::needsCollision(p);
    }
  };
  std::vector<std::pair<btVector3, btVector3>> rays;
  for (auto& sh : s.shots) {
    btVector3 to;
    float length = 0;
    if (be.ray_end(sh.pos, sh.dir.normalized(), engine::infinite_distance, to, length))
      rays.emplace_back(engine::physics_detail::bt(sh.pos), to);
  }
  int hits = 0;
  for (auto _ : state) {
    for (auto& [from, to] : rays) {
      skip_shooter cb(from, to);
      cb.self = shooter;
      be.dynamics->rayTest(from, to, cb);
      hits += cb.hasHit();
    }
    benchmark::DoNotOptimize(hits);
  }
  state.counters["hits"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_bullet_ray_tests)->Unit(benchmark::kMicrosecond);

/// Most heap allocations of one warmed-up pass of 1,000 shots, and of one whole frame around it.
void allocation_figures() {
  auto& s = shared_scene();
  if (!s.ok) return;
  std::size_t pass_worst = 0, frame_worst = 0;
  for (int i = 0; i < 60; ++i) {
    s.register_all();
    const std::size_t before = bench::allocation_count();
    in_pass = true;
    s.queue->update();
    in_pass = false;
    const std::size_t after_pass = bench::allocation_count();
    in_frame = true;
    s.w.frame(frame_dt);
    in_frame = false;
    pass_worst = std::max(pass_worst, after_pass - before);
    frame_worst = std::max(frame_worst, bench::allocation_count() - before);
  }
  bench::figure("shot_queue_pass_allocations", static_cast<double>(pass_worst), "count");
  bench::figure("shot_queue_frame_allocations", static_cast<double>(frame_worst), "count");
}

}  // namespace

int main(int argc, char** argv) {
  return bench::main(argc, argv,
                     {{"BM_shot_queue_pass", "shot_queue_1000_shots", "us", 1e-3},
                      {"BM_bare_ray_casts", "bare_ray_casts_1000", "us", 1e-3},
                      {"BM_bullet_ray_tests", "bullet_ray_tests_1000", "us", 1e-3}},
                     [] {
                       allocation_figures();
                       // The ratio from the two runs' figures (bench::figures() holds them by now).
                       double pass = 0, bare = 0;
                       for (auto& [name, value] : bench::figures()) {
                         if (name == "shot_queue_1000_shots") pass = std::atof(value.c_str());
                         if (name == "bare_ray_casts_1000") bare = std::atof(value.c_str());
                       }
                       if (pass > 0 && bare > 0) bench::figure("shot_queue_vs_bare_rays", pass / bare, "x");
                       double bullet = 0;
                       for (auto& [name, value] : bench::figures())
                         if (name == "bullet_ray_tests_1000") bullet = std::atof(value.c_str());
                       if (pass > 0 && bullet > 0) bench::figure("shot_queue_vs_bullet", pass / bullet, "x");
                     });
}
