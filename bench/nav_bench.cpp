// One crowd update of 10, 100, 200 and 1,000 walking agents through the engine
// (nav_world::frame_step: the Detour update plus parameter sync, teleport checks, pose write-back
// and arrival), and the same update on a bare dtCrowd with the same mesh, agents, settings and
// Detour calls, over the same 300 frames, as a ratio; the heap allocations of the 200-agent crowd.
#include "game/register_game.h"
#include <DetourCrowd.h>
#include <DetourNavMesh.h>

#include <algorithm>
#include <ctime>
#include <cmath>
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
  // The box is 1 thick and centred at y = -0.5, so its top lies at y = 0, the height start_of and
  // goal_of use for the agents.
  auto& floor = w.create_object("floor");
  floor.transform().set_position({0, -0.5f, 0});
  floor.add_component<engine::box_collider>().size = {2 * half, 1, 2 * half};
  for (int i = -2; i <= 2; ++i)
    for (int j = -2; j <= 2; ++j) {
      auto& p = w.create_object("pillar");
      // Centres run from -15 to 25 on both axes, 10 apart. A height of 2 centred at y = 1 stands
      // each pillar on the floor.
      p.transform().set_position({static_cast<float>(i) * 10 + 5, 1, static_cast<float>(j) * 10 + 5});
      p.add_component<engine::box_collider>().size = {2, 2, 2};
    }
}

/// Agent k starts on the west side and patrols to the east side and back (rows spread on z).
vec3 start_of(int k, int n) {
  // With n = 200 this gives 15 rows and a step of 56 / 15 = 3.73. Agent 199 falls in column 199 /
  // 15 = 13, row 4, so its x is -28 + 13 * 1.87 = -3.7. Columns are half a step apart, which keeps
  // the starts of both benchmark sizes west of x = 0.
  int rows = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(n))));
  float step = (2 * half - 4) / static_cast<float>(rows);
  return {-half + 2 + static_cast<float>(k / rows) * step * 0.5f, 0, -half + 2 + static_cast<float>(k % rows) * step};
}
// Mirrors the start through the origin, so agents from different rows cross each other's way near
// the middle of the floor.
vec3 goal_of(vec3 start) { return {-start.x, 0, -start.z}; }

// The constructor does all the setup and warm-up, so run_crowd can time step() alone. Agent k's
// current target is ends[leg[k]][k]; agents, both ends vectors and leg must therefore stay in the
// same order.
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
    // The mesh is built once the floor and pillars exist, and before the first destinations are
    // set on it.
    w.nav().build_now();
    for (int k = 0; k < n; ++k) agents[static_cast<std::size_t>(k)]->set_destination(ends[0][static_cast<std::size_t>(k)]);
    // Half a simulated second passes untimed, so the first path requests and the start from rest
    // stay out of the figure. bare_crowd warms up by the same number of steps.
    for (int i = 0; i < 30; ++i) step();
  }
  void step() {
    w.nav().frame_step(frame_dt);
    for (std::size_t k = 0; k < agents.size(); ++k)
      if (agents[k]->arrived()) {
        // Flips between 0 (heading for the goal) and 1 (heading back), so the crowd keeps walking
        // however many iterations run. Retargeting is part of the timed step in both crowds.
        leg[k] ^= 1;
        agents[k]->set_destination(ends[leg[k]][k]);
      }
  }
};

/// The same crowd on a bare dtCrowd, making the Detour calls the engine makes for it, in the same
/// order: the agents' parameters each frame (avoidance off on the final approach), the update,
/// arrival on the remaining path length and the next destination's nearest-polygon lookup. The two
/// crowds then walk the same paths, frame for frame, so their frames cost the same Detour work.
struct bare_crowd {
  dtNavMesh* mesh = nullptr;
  dtCrowd* crowd = nullptr;
  std::vector<vec3> ends[2];
  std::vector<int> leg;
  std::vector<char> moving;
  std::vector<vec3> target;
  explicit bare_crowd(int n) {
    engine::world w(registry());
    build_level(w);
    auto g = engine::nav_detail::gather(w);
    std::string error, note;
    mesh = engine::nav_detail::build_mesh(g, w.settings().nav, error, note);
    crowd = dtAllocCrowd();
    int capacity = 64;  // the engine's crowd grows by doubling
    while (capacity < n) capacity *= 2;
    crowd->init(capacity, 0.4f, mesh);
    for (int i = 0; i < DT_CROWD_MAX_OBSTAVOIDANCE_PARAMS; ++i) {
      auto p = engine::nav_detail::avoidance_params(i);
      crowd->setObstacleAvoidanceParams(i, &p);
    }
    crowd->getEditableFilter(0)->setIncludeFlags(1);
    // Placed as the engine places an agent: on the nearest point within its radius (two cells at
    // least) across and half its height up and down; one with no mesh there stays out, as the
    // engine's stands still off the mesh.
    const float place[3] = {0.4f, 1, 0.4f};
    for (int k = 0; k < n; ++k) {
      vec3 s = start_of(k, n);
      dtPolyRef ref = 0;
      float at[3];
      crowd->getNavMeshQuery()->findNearestPoly(&s.x, place, crowd->getFilter(0), &ref, at);
      if (!ref) continue;
      auto p = params(false);
      if (crowd->addAgent(at, &p) < 0) continue;
      ends[0].push_back(goal_of(s));
      ends[1].push_back(s);
      leg.push_back(0);
      moving.push_back(0);
      target.push_back({});
      request(static_cast<int>(leg.size()) - 1);
    }
    for (int i = 0; i < 30; ++i) step();
  }
  ~bare_crowd() {
    dtFreeCrowd(crowd);
    dtFreeNavMesh(mesh);
  }
  static dtCrowdAgentParams params(bool final_approach) {
    dtCrowdAgentParams p{};
    p.radius = 0.4f;
    p.height = 2;
    p.maxAcceleration = 8;
    p.maxSpeed = 3.5f;
    p.collisionQueryRange = p.radius * 12;
    p.pathOptimizationRange = p.radius * 30;
    p.separationWeight = 0.5f + 3.5f * 50 / 99.0f;
    p.obstacleAvoidanceType = 50 * DT_CROWD_MAX_OBSTAVOIDANCE_PARAMS / 100;
    p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO;
    if (!final_approach) p.updateFlags |= DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
    return p;
  }
  void request(int k) {
    const auto i = static_cast<std::size_t>(k);
    vec3 t = ends[leg[i]][i];
    // The engine's lookup box: 2 x 4 x 2, cut down to what covers the mesh.
    const dtMeshTile* tile = static_cast<const dtNavMesh*>(mesh)->getTile(0);
    const float* lo = tile->header->bmin;
    const float* hi = tile->header->bmax;
    float ext[3] = {2, 4, 2};
    for (int a = 0; a < 3; ++a)
      ext[a] = std::min(ext[a], std::abs((&t.x)[a] - (lo[a] + hi[a]) * 0.5f) + (hi[a] - lo[a]) * 0.5f + 1);
    dtPolyRef ref = 0;
    float pt[3];
    crowd->getNavMeshQuery()->findNearestPoly(&t.x, ext, crowd->getFilter(0), &ref, pt);
    target[i] = {pt[0], pt[1], pt[2]};
    crowd->requestMoveTarget(k, ref, pt);
    moving[i] = 1;
  }
  float remaining(int k) const {
    const dtCrowdAgent* ag = crowd->getAgent(k);
    vec3 pos{ag->npos[0], ag->npos[1], ag->npos[2]};
    const vec3 goal = target[static_cast<std::size_t>(k)];
    if (!moving[static_cast<std::size_t>(k)] || ag->targetState != DT_CROWDAGENT_TARGET_VALID || ag->ncorners == 0)
      return engine::distance(pos, goal);
    float sum = 0;
    for (int i = 0; i < ag->ncorners; ++i) {
      vec3 c{ag->cornerVerts[i * 3], ag->cornerVerts[i * 3 + 1], ag->cornerVerts[i * 3 + 2]};
      sum += engine::distance(pos, c);
      pos = c;
    }
    if (!(ag->cornerFlags[ag->ncorners - 1] & DT_STRAIGHTPATH_END))
      sum += engine::distance(pos, vec3{ag->targetPos[0], ag->targetPos[1], ag->targetPos[2]});
    return sum;
  }
  void step() {
    const int n = static_cast<int>(leg.size());
    for (int k = 0; k < n; ++k) {
      auto p = params(moving[static_cast<std::size_t>(k)] && remaining(k) < 0.8f);
      crowd->updateAgentParameters(k, &p);
    }
    crowd->update(frame_dt, nullptr);
    for (int k = 0; k < n; ++k) {
      const auto i = static_cast<std::size_t>(k);
      if (!moving[i] || crowd->getAgent(k)->targetState != DT_CROWDAGENT_TARGET_VALID || remaining(k) > 0.05f)
        continue;
      crowd->resetMoveTarget(k);
      moving[i] = 0;
      leg[i] ^= 1;
      request(k);
    }
  }
};

template <class Crowd>
void run_crowd(benchmark::State& state) {
  Crowd c(static_cast<int>(state.range(0)));
  for (auto _ : state) c.step();
}

void BM_nav_crowd_update(benchmark::State& state) { run_crowd<engine_crowd>(state); }
// The same 300 frames on both sides (the cost changes as the crowds meet in the middle).
BENCHMARK(BM_nav_crowd_update)->Arg(10)->Arg(100)->Arg(200)->Arg(1000)->Iterations(300)->Unit(benchmark::kMicrosecond);

void BM_detour_crowd_update(benchmark::State& state) { run_crowd<bare_crowd>(state); }
BENCHMARK(BM_detour_crowd_update)->Arg(10)->Arg(100)->Arg(200)->Arg(1000)->Iterations(300)->Unit(benchmark::kMicrosecond);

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

double thread_cpu_ns() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e9 + static_cast<double>(t.tv_nsec);
}

/// The engine's crowd frame over the bare one's, the two stepped in turn over the same 300 frames
/// (which goes first alternating), each frame timed in this thread's CPU time: a busy machine's
/// pauses and cache weather fall on both sides alike.
double crowd_ratio(int n) {
  engine_crowd e(n);
  bare_crowd b(n);
  double te = 0, tb = 0;
  for (int i = 0; i < 300; ++i) {
    for (int side = 0; side < 2; ++side) {
      const bool engine_side = (side == 0) == (i % 2 == 0);
      const double t0 = thread_cpu_ns();
      if (engine_side) e.step();
      else b.step();
      (engine_side ? te : tb) += thread_cpu_ns() - t0;
    }
  }
  return tb > 0 ? te / tb : 0;
}

/// How far apart the two crowds' agents stand after 300 frames, at most: 0 when the comparison is
/// like for like.
float crowds_apart(int n) {
  engine_crowd e(n);
  bare_crowd b(n);
  for (int i = 0; i < 300; ++i) {
    e.step();
    b.step();
  }
  float worst = 0;
  int k = 0;
  for (auto* a : e.agents) {
    if (!a->is_on_nav_mesh()) continue;
    if (k >= static_cast<int>(b.leg.size())) return 1e9f;  // not the same agents
    const float* p = b.crowd->getAgent(k++)->npos;
    worst = std::max(worst, engine::distance(a->transform().position(), vec3{p[0], p[1], p[2]}));
  }
  return k == static_cast<int>(b.leg.size()) ? worst : 1e9f;
}

}  // namespace

int main(int argc, char** argv) {
  return bench::main(argc, argv,
                     {{"BM_nav_crowd_update/10/iterations:300", "nav_crowd_update_10", "us", 1e-3},
                      {"BM_nav_crowd_update/100/iterations:300", "nav_crowd_update_100", "us", 1e-3},
                      {"BM_nav_crowd_update/200/iterations:300", "nav_crowd_update_200", "us", 1e-3},
                      {"BM_nav_crowd_update/1000/iterations:300", "nav_crowd_update_1000", "us", 1e-3},
                      {"BM_detour_crowd_update/10/iterations:300", "detour_crowd_update_10", "us", 1e-3},
                      {"BM_detour_crowd_update/100/iterations:300", "detour_crowd_update_100", "us", 1e-3},
                      {"BM_detour_crowd_update/200/iterations:300", "detour_crowd_update_200", "us", 1e-3},
                      {"BM_detour_crowd_update/1000/iterations:300", "detour_crowd_update_1000", "us", 1e-3}},
                     [] {
                       for (int n : {10, 100, 200, 1000})
                         bench::figure("nav_crowd_vs_detour_" + std::to_string(n), crowd_ratio(n), "x");
                       auto [worst, frames] = crowd_allocations<engine_crowd>(200);
                       bench::figure("nav_crowd_200_frame_allocations", static_cast<double>(worst), "count");
                       bench::figure("nav_crowd_200_frames_allocating", frames, "count");
                       auto [bare_worst, bare_frames] = crowd_allocations<bare_crowd>(200);
                       bench::figure("detour_crowd_200_frame_allocations", static_cast<double>(bare_worst), "count");
                       (void)bare_frames;
                       bench::figure("nav_crowd_vs_detour_200_apart", crowds_apart(200), "m");
                     });
}
