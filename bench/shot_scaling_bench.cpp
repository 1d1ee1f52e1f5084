// Shots per second against a field of box props: N props (1 m, 1 kg, rigid bodies) resting on a
// floor in a grid 1.5 m apart, and 1,000 shots a frame through the shot queue (`shoot_handle`:
// ray cast, surface dispatch, damage and pushes), fired from 6 m above the grid's middle down at
// it, against the same rays as bare engine ray casts. After 60 frames of the same shots.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "bench_main.h"
#include "game/register_game.h"
#include "game/world/shoot_handle.h"
#include "platform/physics/colliders.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/runtime/world.h"

namespace {

using engine::vec3;
constexpr float frame_dt = 1.0f / 60;
constexpr int shots_per_frame = 1000;

struct field {
  engine::world w{game::full_registry(), 1};
  game::shoot_handle* queue = nullptr;
  std::vector<std::pair<vec3, vec3>> shots;

  explicit field(int n) {
    w.set_log_sink([](engine::log_level, std::string_view) {});
    const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(n))));
    const float span = static_cast<float>(side) * 1.5f;
    auto& floor = w.create_object("floor");
    floor.transform().set_position({0, -0.5f, 0});
    floor.add_component<engine::box_collider>().size = {span + 10, 1, span + 10};
    for (int i = 0; i < n; ++i) {
      auto& p = w.create_object("prop");
      p.transform().set_position({static_cast<float>(i % side) * 1.5f - span / 2, 0.5f,
                                  static_cast<float>(i / side) * 1.5f - span / 2});
      p.add_component<engine::box_collider>();
      p.add_component<engine::rigidbody>();
    }
    queue = &w.create_object("shoot_handle").add_component<game::shoot_handle>();
    // A fan over the whole grid from above its middle, so that every shot hits a prop or the floor.
    for (int k = 0; k < shots_per_frame; ++k) {
      const float a = static_cast<float>(k) * 2.39996f, r = std::sqrt(static_cast<float>(k) / shots_per_frame) * span / 2;
      const vec3 from{0, 6, 0}, to{r * std::cos(a), 0, r * std::sin(a)};
      shots.push_back({from, (to - from).normalized()});
    }
    for (int i = 0; i < 60; ++i) frame(true);
  }
  void frame(bool fire) {
    if (fire)
      for (auto& [p, d] : shots) queue->register_shoot(p, d, 1);
    w.frame(frame_dt);
  }
};

/// Best of three blocks of 20 passes: seconds per pass of the queue, and per pass of bare rays.
std::pair<double, double> pass_seconds(field& f) {
  using clock = std::chrono::steady_clock;
  double queue_best = 1e9, bare_best = 1e9;
  auto& physics = f.w.physics();
  const auto filter = engine::layer_filter::skip(f.queue->mask);
  for (int block = 0; block < 3; ++block) {
    double queue = 0, bare = 0;
    for (int i = 0; i < 20; ++i) {
      for (auto& [p, d] : f.shots) f.queue->register_shoot(p, d, 1);
      auto t0 = clock::now();
      f.queue->update();
      queue += std::chrono::duration<double>(clock::now() - t0).count();
      t0 = clock::now();
      int hits = 0;
      for (auto& [p, d] : f.shots) {
        engine::raycast_hit hit;
        hits += physics.raycast(p, d, engine::infinite_distance, filter, hit);
      }
      bare += std::chrono::duration<double>(clock::now() - t0).count();
      benchmark::DoNotOptimize(hits);
      f.w.frame(frame_dt);
    }
    queue_best = std::min(queue_best, queue / 20);
    bare_best = std::min(bare_best, bare / 20);
  }
  return {queue_best, bare_best};
}

}  // namespace

// No Google Benchmark cases: each figure is a timed block of whole passes.
int main() {
  for (int n : {1000, 10000}) {
    field f(n);
    auto [queue, bare] = pass_seconds(f);
    const std::string tag = std::to_string(n);
    bench::figure("shots_per_s_" + tag + "_props", shots_per_frame / queue, "per_s");
    bench::figure("bare_rays_per_s_" + tag + "_props", shots_per_frame / bare, "per_s");
    bench::figure("shots_" + tag + "_props_vs_bare_rays", queue / bare, "x");
  }
  for (const auto& [name, value] : bench::figures()) std::printf("%s: %s\n", name.c_str(), value.c_str());
  return 0;
}
