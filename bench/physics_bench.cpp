// Cost of the physics layer against bare Bullet: closest-hit ray casts through the layer and hit-body
// logic against 1,000 static boxes as a ratio to a bare Bullet ray test on the same world (goal
// <= 1.3), and one physics step with 200 dynamic bodies.
#include "game/register_game.h"
#include <memory>
#include <vector>

#include "bench_main.h"
#include "platform/level/platform_components.h"
#include "platform/scene/registry.h"
#include "platform/physics/backend.h"
#include "platform/physics/colliders.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/runtime/world.h"

namespace {

using namespace engine;

const engine::component_registry& registry() { return game::full_registry(); }

// The direction is stored normalised, so multiplying it by a length gives a distance in world
// units.
struct ray {
  vec3 origin, direction;
};
constexpr float ray_length = 150;

// A fixed seed drives all the random draws, and braced initialisers evaluate left to right, so the
// order of the draws is part of the test data: adding or moving one changes the boxes and rays
// drawn after it.
struct box_field {
  std::unique_ptr<world> w;
  std::vector<ray> rays;
  box_field() : w(std::make_unique<world>(registry(), 7)) {
    w->set_log_sink([](log_level, std::string_view) {});
    auto& rng = w->random();
    for (int i = 0; i < 1000; ++i) {
      auto& o = w->create_object("box" + std::to_string(i));
      o.transform().set_position({rng.range(-50.0f, 50.0f), rng.range(0.0f, 10.0f), rng.range(-50.0f, 50.0f)});
      o.transform().set_euler_angles({0, rng.range(0.0f, 360.0f), 0});
      o.set_layer(rng.range(0, 10));
      o.add_component<box_collider>().size = {rng.range(0.5f, 3.0f), rng.range(0.5f, 3.0f), rng.range(0.5f, 3.0f)};
    }
    // No frame runs on this world, so the new boxes are synced here, before BM_ray_bullet queries
    // the Bullet world directly.
    w->physics().sync();
    // The count must stay a power of two and match the `& 511` in the ray loops.
    for (int i = 0; i < 512; ++i) {
      vec3 o{rng.range(-60.0f, 60.0f), rng.range(0.5f, 9.5f), rng.range(-60.0f, 60.0f)};
      vec3 d{rng.range(-1.0f, 1.0f), rng.range(-0.1f, 0.1f), rng.range(-1.0f, 1.0f)};
      rays.push_back({o, d.normalized()});
    }
  }
};

// Built on the first call and then shared, so the ray benchmarks cast the same rays at the same
// boxes. Each calls this before its timed loop, which keeps the construction out of the figures.
box_field& field() {
  static box_field f;
  return f;
}

void BM_ray_engine(benchmark::State& state) {
  auto& f = field();
  auto& phys = f.w->physics();
  std::size_t i = 0, hits = 0;
  // The game's usual call, a mask of layers to skip, with a layer no box is on so that both
  // benchmarks find the same hits; every candidate still goes through the layer and hit-body logic.
  layer_filter filter = layer_filter::skip(layer_mask::of(31));
  for (auto _ : state) {
    // The mask wraps the index: rays 0 to 511 are cast in order, then i = 512 gives ray 0 again.
    const ray& r = f.rays[i++ & 511];
    raycast_hit hit;
    if (phys.raycast(r.origin, r.direction, ray_length, filter, hit)) ++hits;
    benchmark::DoNotOptimize(hit.body_object);
  }
  // Lets the two sides be checked for equal work. A run that stops partway through the 512 rays
  // can shift the rate slightly.
  state.counters["hit_rate"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ray_engine);

void BM_ray_bullet(benchmark::State& state) {
  auto& f = field();
  btDiscreteDynamicsWorld& dyn = *engine::physics_detail::backend_of(f.w->physics()).dynamics;
  std::size_t i = 0, hits = 0;
  for (auto _ : state) {
    const ray& r = f.rays[i++ & 511];
    // Bullet takes two end points: origin (0, 5, 0) with direction (1, 0, 0) ends at (150, 5, 0).
    // The conversion is timed as part of the cast.
    btVector3 from = physics_detail::bt(r.origin), to = physics_detail::bt(r.origin + r.direction * ray_length);
    // Made anew for each ray, because it keeps the closest hit fraction so far; a reused one would
    // reject farther hits on later rays.
    btCollisionWorld::ClosestRayResultCallback cb(from, to);
    dyn.rayTest(from, to, cb);
    if (cb.hasHit()) ++hits;
    benchmark::DoNotOptimize(cb.m_collisionObject);
  }
  state.counters["hit_rate"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ray_bullet);

// Differs from BM_ray_engine in both range and filter, so the gap between their figures is not due
// to range alone.
void BM_ray_engine_unlimited(benchmark::State& state) {
  auto& f = field();
  auto& phys = f.w->physics();
  std::size_t i = 0;
  for (auto _ : state) {
    const ray& r = f.rays[i++ & 511];
    raycast_hit hit;
    benchmark::DoNotOptimize(phys.raycast(r.origin, r.direction, infinite_distance, layer_filter::defaults(), hit));
  }
}
BENCHMARK(BM_ray_engine_unlimited);

/// 200 boxes dropped onto a floor, dropped again every 100 steps so the bodies stay awake.
void BM_step_200_bodies(benchmark::State& state) {
  world w(registry(), 3);
  w.set_log_sink([](log_level, std::string_view) {});
  auto& floor = w.create_object("floor");
  floor.transform().set_position({0, -0.5f, 0});
  floor.add_component<box_collider>().size = {60, 1, 60};
  std::vector<game_object*> boxes;
  auto& rng = w.random();
  std::vector<vec3> starts;
  for (int i = 0; i < 200; ++i) {
    auto& o = w.create_object("b" + std::to_string(i));
    // Ten columns of 20 boxes: i = 0 starts at x = -7, y = 1 and i = 199 at x = 6.5, y = 23.8.
    vec3 p{static_cast<float>(i % 10) * 1.5f - 7, 1 + static_cast<float>(i / 10) * 1.2f, rng.range(-0.3f, 0.3f)};
    starts.push_back(p);
    o.transform().set_position(p);
    o.add_component<box_collider>();
    o.add_component<rigidbody>().mass = 2;
    boxes.push_back(&o);
  }
  int n = 0;
  for (auto _ : state) {
    // n is incremented first, so the first reset comes just before the 100th step, with the clock
    // paused to leave it out of the step cost.
    if (++n % 100 == 0) {
      state.PauseTiming();
      for (std::size_t i = 0; i < boxes.size(); ++i) {
        boxes[i]->transform().set_position(starts[i]);
        // Clears the speed gained in the last fall, so that it does not carry into the next drop.
        boxes[i]->get_component<rigidbody>()->set_velocity({});
      }
      state.ResumeTiming();
    }
    w.frame(0.02f);  // one fixed step
  }
}
BENCHMARK(BM_step_200_bodies)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  // Static, so the lambda below can use them without a capture.
  static double engine_ns = 0, bullet_ns = 0;
  return bench::main(argc, argv,
                     {{"BM_ray_engine", "ray_closest_1000_boxes", "ns"},
                      {"BM_ray_bullet", "ray_bare_bullet_1000_boxes", "ns"},
                      {"BM_ray_engine_unlimited", "ray_closest_unlimited_1000_boxes", "ns"},
                      {"BM_step_200_bodies", "physics_step_200_bodies", "us", 1e-3}},
                     [] {
                       auto& f = bench::figures();
                       // Looks a figure up by its reported name, not its benchmark name, and
                       // parses its stored text; 0 means it was not recorded.
                       auto value = [&](const std::string& name) {
                         for (auto& [n, v] : f)
                           if (n == name) return std::stod(v);
                         return 0.0;
                       };
                       engine_ns = value("ray_closest_1000_boxes");
                       bullet_ns = value("ray_bare_bullet_1000_boxes");
                       // Left out unless both timings exist, which also avoids dividing by zero.
                       // For example, 390 ns over 300 ns reports 1.3.
                       if (engine_ns > 0 && bullet_ns > 0) bench::figure("ray_vs_bullet", engine_ns / bullet_ns, "x");
                     });
}
