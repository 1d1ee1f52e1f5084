// Killer rabbits: the 0.4 s tick of one rabbit with 2 and 20 targets; the crowd update of 200 and
// 1,000 hunting rabbits against a bare dtCrowd::update with the same agents; Game-1 with 30 and
// 1,000 rabbits hunting, in simulated seconds per wall second; and the heap allocations of a steady
// frame of 30 hunting rabbits, of a frame that makes a cry emitter and of one in which a rabbit dies.
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "bench_main.h"
#include "counting_allocator.h"
#include "game/enemies/bunny_receive_dmg.h"
#include "game/enemies/killer_bunny.h"
#include "game/enemies/targets_for_bunny.h"
#include "game/register_game.h"
#include "platform/level/loader.h"
#include "platform/media/animator.h"
#include "platform/nav/nav_build.h"
#include "platform/nav/nav_mesh_agent.h"
#include "platform/nav/nav_world.h"
#include "platform/physics/colliders.h"
#include "platform/runtime/world.h"

namespace {

using engine::vec3;

constexpr float frame_dt = 1.0f / 60;
constexpr float half = 30;  // the bench floor spans [-30, 30] on x and z

void quiet(engine::world& w) { w.set_log_sink([](engine::log_level, std::string_view) {}); }

void build_floor(engine::world& w) {
  auto& floor = w.create_object("floor");
  floor.transform().set_position({0, -0.5f, 0});
  floor.add_component<engine::box_collider>().size = {2 * half, 1, 2 * half};
}

/// A rabbit as the level data makes it, without bones (the tick and the crowd do not touch them):
/// agent and animator, hunting from `pos`.
game::killer_bunny& make_rabbit(engine::world& w, vec3 pos, float hit_range) {
  auto& o = w.create_object("rabbit");
  o.transform().set_position(pos);
  auto& a = o.add_component<engine::nav_mesh_agent>();
  a.radius = 0.35f;
  a.height = 0.9f;
  a.speed = 4.5f;
  a.acceleration = 20;
  a.angular_speed = 360;
  a.stopping_distance = 0.9f;
  auto& b = o.add_component<game::killer_bunny>();
  b.agent = &a;
  b.ani = &o.add_component<engine::animator>();
  b.walk_speed = 4.5f;
  b.hit_range = hit_range;
  return b;
}

/// Where the hunted target stands at time t: round a circle of 20 m at 6 m/s, faster than the
/// rabbits, so they keep chasing.
vec3 target_at(double t) {
  const double a = t * 6.0 / 20.0;
  return {static_cast<float>(20 * std::cos(a)), 0.9f, static_cast<float>(20 * std::sin(a))};
}

// ---- the tick ------------------------------------------------------------------------------------

/// One rabbit's tick among `targets` registered targets; with `moving`, the nearest one moves between
/// ticks (a new destination request each tick), else they all stand still.
void rabbit_tick(benchmark::State& state, bool moving) {
  const int targets = static_cast<int>(state.range(0));
  engine::world w(game::full_registry());
  quiet(w);
  build_floor(w);
  auto& holder = w.create_object("targets");
  holder.set_tag("targets");
  auto& reg = holder.add_component<game::targets_for_bunny>();
  engine::random_source rnd(7);
  for (int i = 0; i < targets; ++i) {
    auto& t = w.create_object("target");
    t.transform().set_position({rnd.range(-25.0f, 25.0f), 0.9f, rnd.range(-25.0f, 25.0f)});
    reg.Add_Target(t);
  }
  auto& b = make_rabbit(w, {0, 0, 0}, 1.5f);
  w.nav().build_now();
  w.frame(frame_dt);  // starts
  b.sound_next_ticks = 1 << 30;  // no cry in the measured ticks
  for (int i = 0; i < 10; ++i) b.think();
  for (auto _ : state) {
    if (moving) {
      auto* near = b.target.get();
      if (near) near->transform().set_position(near->transform().position() + vec3{0.01f, 0, 0});
    }
    b.think();
  }
}
void BM_rabbit_tick(benchmark::State& state) { rabbit_tick(state, false); }
BENCHMARK(BM_rabbit_tick)->Arg(2)->Arg(20);
void BM_rabbit_tick_moving_target(benchmark::State& state) { rabbit_tick(state, true); }
BENCHMARK(BM_rabbit_tick_moving_target)->Arg(2)->Arg(20);

// ---- the crowd -----------------------------------------------------------------------------------

std::map<std::string, double> crowd_ns;

/// Rabbits in a ring round the centre, hunting the circling target through their ticks.
struct engine_hunt {
  engine::world w{game::full_registry()};
  engine::game_object* target = nullptr;
  std::vector<game::killer_bunny*> rabbits;
  double t = 0;
  int frame = 0;
  explicit engine_hunt(int n) {
    quiet(w);
    build_floor(w);
    auto& holder = w.create_object("targets");
    holder.set_tag("targets");
    auto& reg = holder.add_component<game::targets_for_bunny>();
    target = &w.create_object("player");
    target->transform().set_position(target_at(0));
    reg.Add_Target(*target);
    for (int k = 0; k < n; ++k) {
      const float a = 6.2831853f * static_cast<float>(k) / static_cast<float>(n);
      const float r = 8 + 18 * static_cast<float>(k % 7) / 7;
      rabbits.push_back(&make_rabbit(w, {r * std::cos(a), 0, r * std::sin(a)}, 0));
    }
    w.nav().build_now();
    w.frame(frame_dt);  // starts: priorities drawn, first ticks waiting
    for (auto* b : rabbits) b->sound_next_ticks = 1 << 30;
    for (int i = 0; i < 120; ++i) step();
  }
  /// One frame of the hunt: the target moves, every 24th frame each rabbit thinks (its 0.4 s
  /// tick), then the crowd moves. Returns the crowd update's time.
  double step() {
    t += frame_dt;
    target->transform().set_position(target_at(t));
    if (frame++ % 24 == 0)
      for (auto* b : rabbits) b->think();
    const auto t0 = std::chrono::steady_clock::now();
    w.nav().frame_step(frame_dt);
    return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count();
  }
};

/// The same agents (positions, radii, speeds, avoidance priorities, targets) on a bare dtCrowd.
struct bare_hunt {
  dtNavMesh* mesh = nullptr;
  dtCrowd* crowd = nullptr;
  double t = 0;
  int frame = 0;
  explicit bare_hunt(const engine_hunt& like) {
    engine::world w(game::full_registry());
    build_floor(w);
    auto g = engine::nav_detail::gather(w);
    std::string error, note;
    mesh = engine::nav_detail::build_mesh(g, w.settings().nav, error, note);
    crowd = dtAllocCrowd();
    crowd->init(static_cast<int>(like.rabbits.size()), 0.4f, mesh);
    for (int i = 0; i < DT_CROWD_MAX_OBSTAVOIDANCE_PARAMS; ++i) {
      auto p = engine::nav_detail::avoidance_params(i);
      crowd->setObstacleAvoidanceParams(i, &p);
    }
    crowd->getEditableFilter(0)->setIncludeFlags(1);
    for (auto* b : like.rabbits) {
      const auto& a = *b->agent;
      dtCrowdAgentParams p{};
      p.radius = a.radius;
      p.height = a.height;
      p.maxAcceleration = a.acceleration;
      p.maxSpeed = a.speed;
      p.collisionQueryRange = p.radius * 12;
      p.pathOptimizationRange = p.radius * 30;
      p.separationWeight = 0.5f + 3.5f * static_cast<float>(a.avoidance_priority) / 99.0f;
      p.obstacleAvoidanceType = static_cast<unsigned char>(a.avoidance_priority * DT_CROWD_MAX_OBSTAVOIDANCE_PARAMS / 100);
      p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO |
                      DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
      vec3 s = b->object().transform().position();
      crowd->addAgent(&s.x, &p);
    }
    t = like.t;
    frame = like.frame;
    request_all();
  }
  ~bare_hunt() {
    dtFreeCrowd(crowd);
    dtFreeNavMesh(mesh);
  }
  void request_all() {
    vec3 goal = target_at(t);
    const float ext[3] = {2, 4, 2};
    dtPolyRef ref = 0;
    float pt[3];
    crowd->getNavMeshQuery()->findNearestPoly(&goal.x, ext, crowd->getFilter(0), &ref, pt);
    for (int k = 0; k < crowd->getAgentCount(); ++k) crowd->requestMoveTarget(k, ref, pt);
  }
  double step() {
    t += frame_dt;
    if (frame++ % 24 == 0) request_all();
    const auto t0 = std::chrono::steady_clock::now();
    crowd->update(frame_dt, nullptr);
    return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count();
  }
};

/// The update's time per frame over whole 24-frame tick cycles.
template <class Hunt>
void run_hunt(benchmark::State& state, Hunt& h, const char* key) {
  double total = 0;
  long frames = 0;
  for (auto _ : state)
    for (int i = 0; i < 24; ++i) {
      total += h.step();
      ++frames;
    }
  if (frames > 0) crowd_ns[key + std::to_string(state.range(0))] = total / static_cast<double>(frames);
  state.counters["frames"] = 24;
}

void BM_rabbit_crowd_update(benchmark::State& state) {
  engine_hunt h(static_cast<int>(state.range(0)));
  run_hunt(state, h, "engine");
}
BENCHMARK(BM_rabbit_crowd_update)->Arg(200)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_rabbit_bare_crowd_update(benchmark::State& state) {
  engine_hunt like(static_cast<int>(state.range(0)));
  bare_hunt h(like);
  run_hunt(state, h, "detour");
}
BENCHMARK(BM_rabbit_bare_crowd_update)->Arg(200)->Arg(1000)->Unit(benchmark::kMillisecond);

// ---- Game-1 ----------------------------------------------------------------------------------------

/// Game-1 with `n` rabbits from the level's template at random points of the floor round the
/// player (who stands still), hunting.
struct game1_hunt {
  engine::world w{game::full_registry()};
  bool ok = false;
  explicit game1_hunt(int n, std::uint64_t seed = 3) {
    quiet(w);
    auto r = engine::load_level(w, "levels/game1.json");
    if (!r.ok) {
      std::fprintf(stderr, "levels/game1.json does not load\n");
      return;
    }
    auto* tpl = w.find_template("killer_bunny");
    if (!tpl) return;
    engine::random_source rnd(seed);
    for (int i = 0; i < n; ++i) {
      vec3 p{rnd.range(-34.0f, 34.0f), 0, rnd.range(-30.0f, -4.0f)};
      w.instantiate(*tpl, p, engine::quat::identity());
    }
    ok = true;
  }
  void run(double seconds) {
    const int frames = static_cast<int>(seconds / frame_dt + 0.5);
    for (int i = 0; i < frames; ++i) w.frame(frame_dt);
  }
};

/// Simulated seconds per wall second: best of three runs of `seconds` after 1 s of warm-up.
double game1_speed(int rabbits, double seconds) {
  double best = 0;
  for (int i = 0; i < 3; ++i) {
    game1_hunt g(rabbits);
    if (!g.ok) return 0;
    g.run(1.0);
    const auto t0 = std::chrono::steady_clock::now();
    g.run(seconds);
    const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - t0;
    best = std::max(best, seconds / wall.count());
  }
  return best;
}

/// Allocations of 30 hunting rabbits: most in a steady frame, and the frames of a cry and a death.
void game1_allocations() {
  game1_hunt g(30);
  if (!g.ok) return;
  g.run(20.0);  // warm-up: every rabbit has reached the player, ticks and walk variants are running
  std::vector<game::killer_bunny*> rabbits;
  for (auto* o : g.w.roots())
    if (auto* b = o->get_component<game::killer_bunny>()) rabbits.push_back(b);
  for (auto* b : rabbits) b->sound_next_ticks = 1 << 30;
  std::size_t steady = 0;
  for (int i = 0; i < 600; ++i) {
    const auto before = bench::allocation_count();
    g.w.frame(frame_dt);
    steady = std::max(steady, bench::allocation_count() - before);
  }
  bench::figure("rabbits_30_steady_frame_allocations", static_cast<double>(steady), "count");
  // A cry: its frame makes the emitter; the frame 25 s later removes it.
  if (rabbits.empty()) return;
  rabbits[0]->sound_next_ticks = 0;
  std::size_t cry = 0;
  for (int i = 0; i < 30; ++i) {
    const auto before = bench::allocation_count();
    g.w.frame(frame_dt);
    cry = std::max(cry, bench::allocation_count() - before);
  }
  bench::figure("rabbits_30_cry_frame_allocations", static_cast<double>(cry), "count");
  // A death: ragdoll, corpse timer.
  std::size_t death = 0;
  {
    const auto before = bench::allocation_count();
    rabbits[1]->receive_dmg(1 << 20, false);
    g.w.frame(frame_dt);
    death = bench::allocation_count() - before;
  }
  bench::figure("rabbits_30_death_frame_allocations", static_cast<double>(death), "count");
}

}  // namespace

int main(int argc, char** argv) {
  return bench::main(argc, argv,
                     {{"BM_rabbit_tick/2", "rabbit_tick_2_targets", "ns"},
                      {"BM_rabbit_tick/20", "rabbit_tick_20_targets", "ns"},
                      {"BM_rabbit_tick_moving_target/2", "rabbit_tick_2_targets_moving", "ns"},
                      {"BM_rabbit_tick_moving_target/20", "rabbit_tick_20_targets_moving", "ns"}},
                     [] {
                       for (const char* n : {"200", "1000"}) {
                         auto e = crowd_ns.find(std::string("engine") + n), d = crowd_ns.find(std::string("detour") + n);
                         if (e != crowd_ns.end()) bench::figure(std::string("rabbit_crowd_update_") + n, e->second * 1e-3, "us");
                         if (d != crowd_ns.end()) bench::figure(std::string("rabbit_bare_crowd_update_") + n, d->second * 1e-3, "us");
                         if (e != crowd_ns.end() && d != crowd_ns.end() && d->second > 0)
                           bench::figure(std::string("rabbit_crowd_vs_detour_") + n, e->second / d->second, "x");
                       }
                       bench::figure("game1_30_rabbits_sim_s_per_s", game1_speed(30, 10), "sim_s_per_s");
                       bench::figure("game1_1000_rabbits_sim_s_per_s", game1_speed(1000, 2), "sim_s_per_s");
                       game1_allocations();
                     });
}
