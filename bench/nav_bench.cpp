// One crowd update of 200 and 1,000 walking agents through the engine (nav_world::frame_step: the
// Detour update plus parameter sync, teleport checks, pose write-back and arrival), and the same
// update on a bare dtCrowd with the same mesh, agents and avoidance settings, as a ratio.
#include "game/register_game.h"
#include <DetourCrowd.h>
#include <DetourNavMesh.h>

#include <chrono>
#include <cmath>
#include <map>
#include <memory>
#include <vector>

#include "bench_main.h"
#include "counting_allocator.h"
#include "platform/level/platform_components.h"
#include "platform/scene/registry.h"
#include "platform/nav/nav_build.h"
#include "platform/nav/nav_mesh_agent.h"
#include "platform/nav/nav_world.h"
#include "platform/physics/colliders.h"
#include "platform/runtime/world.h"

namespace {

using engine::vec3;

constexpr float frame_dt = 1.0f / 60;
constexpr float half = 30;  // the floor spans [-30, 30] on x and z

const engine::component_registry& registry() { return game::full_registry(); }

/// A 60 x 60 floor with a grid of pillars between which the agents weave.
void build_level(engine::world& w) {
  auto& floor = w.create_object("floor");
  floor.transform().set_position({0, -0.5f, 0});
  floor.add_component<engine::box_collider>().size = {2 * half, 1, 2 * half};
  for (int i = -2; i <= 2; ++i)
    for (int j = -2; j <= 2; ++j) {
      auto& p = w.create_object("pillar");
      p.transform().set_position({static_cast<float>(i) * 10 + 5, 1, static_cast<float>(j) * 10 + 5});
      p.add_component<engine::box_collider>().size = {2, 2, 2};
    }
}

/// Agent k starts on the west side and patrols to the east side and back (rows spread on z).
vec3 start_of(int k, int n) {
  int rows = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(n))));
  float step = (2 * half - 4) / static_cast<float>(rows);
  return {-half + 2 + static_cast<float>(k / rows) * step * 0.5f, 0, -half + 2 + static_cast<float>(k % rows) * step};
}
vec3 goal_of(vec3 start) { return {-start.x, 0, -start.z}; }

struct engine_crowd {
  engine::world w{registry()};
  std::vector<engine::nav_mesh_agent*> agents;
  std::vector<vec3> ends[2];
  std::vector<int> leg;
  explicit engine_crowd(int n) {
    w.set_log_sink([](engine::log_level, std::string_view) {});
    build_level(w);
    for (int k = 0; k < n; ++k) {
      auto& o = w.create_object("agent");
      vec3 s = start_of(k, n);
      o.transform().set_position(s);
      auto& a = o.add_component<engine::nav_mesh_agent>();
      a.radius = 0.4f;
      agents.push_back(&a);
      ends[0].push_back(goal_of(s));
      ends[1].push_back(s);
      leg.push_back(0);
    }
    w.nav().build_now();
    for (int k = 0; k < n; ++k) agents[static_cast<std::size_t>(k)]->set_destination(ends[0][static_cast<std::size_t>(k)]);
    for (int i = 0; i < 30; ++i) step();
  }
  void step() {
    w.nav().frame_step(frame_dt);
    for (std::size_t k = 0; k < agents.size(); ++k)
      if (agents[k]->arrived()) {
        leg[k] ^= 1;
        agents[k]->set_destination(ends[leg[k]][k]);
      }
  }
};

struct bare_crowd {
  dtNavMesh* mesh = nullptr;
  dtCrowd* crowd = nullptr;
  std::vector<vec3> ends[2];
  std::vector<int> leg;
  explicit bare_crowd(int n) {
    engine::world w(registry());
    build_level(w);
    auto g = engine::nav_detail::gather(w);
    std::string error, note;
    mesh = engine::nav_detail::build_mesh(g, w.settings().nav, error, note);
    crowd = dtAllocCrowd();
    crowd->init(n, 0.4f, mesh);
    for (int i = 0; i < DT_CROWD_MAX_OBSTAVOIDANCE_PARAMS; ++i) {
      auto p = engine::nav_detail::avoidance_params(i);
      crowd->setObstacleAvoidanceParams(i, &p);
    }
    crowd->getEditableFilter(0)->setIncludeFlags(1);
    dtCrowdAgentParams p{};
    p.radius = 0.4f;
    p.height = 2;
    p.maxAcceleration = 8;
    p.maxSpeed = 3.5f;
    p.collisionQueryRange = p.radius * 12;
    p.pathOptimizationRange = p.radius * 30;
    p.separationWeight = 0.5f + 3.5f * 50 / 99.0f;
    p.obstacleAvoidanceType = 50 * DT_CROWD_MAX_OBSTAVOIDANCE_PARAMS / 100;
    p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO |
                    DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
    for (int k = 0; k < n; ++k) {
      vec3 s = start_of(k, n);
      crowd->addAgent(&s.x, &p);
      ends[0].push_back(goal_of(s));
      ends[1].push_back(s);
      leg.push_back(0);
      request(k);
    }
    for (int i = 0; i < 30; ++i) step();
  }
  ~bare_crowd() {
    dtFreeCrowd(crowd);
    dtFreeNavMesh(mesh);
  }
  void request(int k) {
    vec3 t = ends[leg[static_cast<std::size_t>(k)]][static_cast<std::size_t>(k)];
    const float ext[3] = {2, 4, 2};
    dtPolyRef ref = 0;
    float pt[3];
    crowd->getNavMeshQuery()->findNearestPoly(&t.x, ext, crowd->getFilter(0), &ref, pt);
    crowd->requestMoveTarget(k, ref, pt);
  }
  void step() {
    crowd->update(frame_dt, nullptr);
    for (int k = 0; k < crowd->getAgentCount(); ++k) {
      const dtCrowdAgent* ag = crowd->getAgent(k);
      vec3 t = ends[leg[static_cast<std::size_t>(k)]][static_cast<std::size_t>(k)];
      if (std::hypot(ag->npos[0] - t.x, ag->npos[2] - t.z) < 0.5f) {
        leg[static_cast<std::size_t>(k)] ^= 1;
        request(k);
      }
    }
  }
};

// Wall time per update of the last (longest) run of each case, for the ratios.
std::map<std::string, double> last_ns;

template <class Crowd>
void run_crowd(benchmark::State& state, const char* key) {
  Crowd c(static_cast<int>(state.range(0)));
  auto t0 = std::chrono::steady_clock::now();
  for (auto _ : state) c.step();
  auto ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count();
  if (state.iterations() > 0) last_ns[key + std::to_string(state.range(0))] = ns / static_cast<double>(state.iterations());
}

void BM_nav_crowd_update(benchmark::State& state) { run_crowd<engine_crowd>(state, "engine"); }
BENCHMARK(BM_nav_crowd_update)->Arg(200)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_detour_crowd_update(benchmark::State& state) { run_crowd<bare_crowd>(state, "detour"); }
BENCHMARK(BM_detour_crowd_update)->Arg(200)->Arg(1000)->Unit(benchmark::kMicrosecond);

/// Most heap allocations in one of 600 frames of the crowd walking (agents turning back at their
/// ends ask for new paths), after 120 frames of warm-up, and how many of the frames allocate.
template <class Crowd>
std::pair<std::size_t, int> crowd_allocations(int n) {
  Crowd c(n);
  for (int i = 0; i < 120; ++i) c.step();
  std::size_t worst = 0;
  int allocating = 0;
  for (int i = 0; i < 600; ++i) {
    const std::size_t before = bench::allocation_count();
    c.step();
    const std::size_t got = bench::allocation_count() - before;
    worst = std::max(worst, got);
    allocating += got > 0;
  }
  return {worst, allocating};
}

}  // namespace

int main(int argc, char** argv) {
  return bench::main(argc, argv,
                     {{"BM_nav_crowd_update/200", "nav_crowd_update_200", "us", 1e-3},
                      {"BM_nav_crowd_update/1000", "nav_crowd_update_1000", "us", 1e-3},
                      {"BM_detour_crowd_update/200", "detour_crowd_update_200", "us", 1e-3},
                      {"BM_detour_crowd_update/1000", "detour_crowd_update_1000", "us", 1e-3}},
                     [] {
                       for (const char* n : {"200", "1000"}) {
                         auto e = last_ns.find(std::string("engine") + n), d = last_ns.find(std::string("detour") + n);
                         if (e != last_ns.end() && d != last_ns.end() && d->second > 0)
                           bench::figure(std::string("nav_crowd_vs_detour_") + n, e->second / d->second, "x");
                       }
                       auto [worst, frames] = crowd_allocations<engine_crowd>(200);
                       bench::figure("nav_crowd_200_frame_allocations", static_cast<double>(worst), "count");
                       bench::figure("nav_crowd_200_frames_allocating", frames, "count");
                       auto [bare_worst, bare_frames] = crowd_allocations<bare_crowd>(200);
                       bench::figure("detour_crowd_200_frame_allocations", static_cast<double>(bare_worst), "count");
                       (void)bare_frames;
                     });
}
