/*
 * Keeps a list of agents and moves those on the mesh through a Detour crowd, one step per frame. A
 * build drops mesh, query and crowd together, makes new ones and passes the listed agents through
 * warp(), where an agent gets its crowd index. frame_step() first pushes object state into the
 * crowd (teleports, settings, holds, waiting destinations), then updates it, then copies
 * positions, headings and arrivals back. slot_ and crowd_index_ tie an agent to the list and the
 * crowd, so they must be reset before what they index goes away. The component methods at the end
 * forward to the service and use local state while unregistered.
 */
#include "platform/nav/nav_world.h"

#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "platform/nav/nav_build.h"
#include "platform/nav/nav_mesh_agent.h"

namespace engine {

namespace nav_detail {
/// Avoidance configurations by importance, most important first: the important agents sample
/// their velocity finer (they steer best), the least important ones coarser.
dtObstacleAvoidanceParams avoidance_params(int type) {
  dtObstacleAvoidanceParams p{};
  p.velBias = 0.4f;
  p.weightDesVel = 2.0f;
  p.weightCurVel = 0.75f;
  p.weightSide = 0.75f;
  p.weightToi = 2.5f;
  p.horizTime = 2.5f;
  p.gridSize = 33;
  // Types 0 to 2 get 7 divisions, 2 rings and depth 5; types 3 to 5 get 5, 2 and 3; from 6 on it
  // is 5, 1 and 2.
  p.adaptiveDivs = static_cast<unsigned char>(type < 3 ? 7 : 5);
  p.adaptiveRings = static_cast<unsigned char>(type < 6 ? 2 : 1);
  p.adaptiveDepth = static_cast<unsigned char>(type < 3 ? 5 : (type < 6 ? 3 : 2));
  return p;
}

}  // namespace nav_detail

namespace {

constexpr int query_nodes = 2048;
constexpr int first_crowd_capacity = 64;
constexpr float arrive_epsilon = 0.05f;    // "arrived" never waits for an exact hit
constexpr float teleport_epsilon = 1e-3f;  // transform moved by someone else
constexpr float turn_min_speed = 0.05f;    // slower than this the agent keeps its heading
// A polygon needs this bit to be found by the query and to be walked by the crowd.
constexpr unsigned short walk_flag = 1;

// Reads on from x, so vec3 must hold x, y and z as adjacent floats. The pointer leads into the
// argument and must not outlive it.
const float* f3(const vec3& v) { return &v.x; }
vec3 v3(const float* p) { return {p[0], p[1], p[2]}; }

// Agent fields are public and may hold NaN or infinity at any time, so the code below reads them
// through this.
float finite_or(float v, float fallback) { return std::isfinite(v) ? v : fallback; }

}  // namespace

// Owns the three Detour objects but not the agents. Query and crowd both point into the mesh,
// which therefore has to be freed last.
struct nav_world::impl {
  dtNavMesh* mesh = nullptr;
  dtNavMeshQuery* query = nullptr;
  dtCrowd* crowd = nullptr;
  int crowd_capacity = 0;
  float crowd_radius = 0;
  dtQueryFilter filter;
  bool built = false;
  int polygons = 0;
  // A running sum over the builds; drop() leaves it alone.
  double build_seconds = 0;
  int builds = 0;
  // Mesh bounds, meaningful only while a mesh exists.
  vec3 bmin{}, bmax{};
  // An entry's slot_ equals its index here, so removal needs no search.
  std::vector<nav_mesh_agent*> agents;  // registration order, swap-removed

  impl() {
    filter.setIncludeFlags(walk_flag);
    filter.setExcludeFlags(0);
  }
  ~impl() { drop(); }

  // Does not touch the agents' crowd_index_: callers set those to -1 first, because an old index
  // would point at a stranger in the next crowd.
  void drop_crowd() {
    if (crowd) dtFreeCrowd(crowd);
    crowd = nullptr;
    crowd_capacity = 0;
  }
  void drop() {
    drop_crowd();
    if (query) dtFreeNavMeshQuery(query);
    if (mesh) dtFreeNavMesh(mesh);
    query = nullptr;
    mesh = nullptr;
    polygons = 0;
  }

  /// Nearest walkable polygon and point within half extents `h`.
  dtPolyRef nearest(vec3 p, vec3 h, vec3& out) const {
    // Returns 0 and leaves `out` unwritten when nothing is found. The finite test must come first,
    // as NaN would pass the range comparisons below.
    if (!query || !p.is_finite() || !h.is_finite()) return 0;
    // The mesh lies within a million units of the origin; Detour turns the query box into tile
    // numbers with int casts, which far-out points (1e20) overflow.
    if (std::abs(p.x) > 1e6f || std::abs(p.y) > 1e6f || std::abs(p.z) > 1e6f) return 0;
    // A box reaching past the mesh finds nothing more there, and Detour walks every tile slot the
    // box spans (an agent radius of 1e7 took minutes): keep it to what covers the whole mesh.
    const vec3 c = (bmin + bmax) * 0.5f, half = (bmax - bmin) * 0.5f;
    // With a mesh from 0 to 10 on x and p.x = 20, the extent is cut to 15 + 5 + 1 = 21, so the box
    // runs from -1 to 41 and still holds the whole mesh.
    h = {std::min(h.x, std::abs(p.x - c.x) + half.x + 1), std::min(h.y, std::abs(p.y - c.y) + half.y + 1),
         std::min(h.z, std::abs(p.z - c.z) + half.z + 1)};
    dtPolyRef ref = 0;
    float pt[3];
    // The query can succeed with no polygon in the box, leaving ref at 0, so both are tested.
    if (dtStatusFailed(query->findNearestPoly(f3(p), f3(h), &filter, &ref, pt)) || !ref) return 0;
    out = v3(pt);
    return ref;
  }
  /// Nearest point anywhere on the mesh: first close by, then within extents that cover it all.
  dtPolyRef nearest_anywhere(vec3 p, vec3& out) const {
    if (dtPolyRef r = nearest(p, {2, 4, 2}, out)) return r;
    // The largest finite float, because infinity would be refused by the finite test in nearest().
    const float all = std::numeric_limits<float>::max();  // cut down to the box that covers the mesh
    return nearest(p, {all, all, all}, out);
  }

  // Used for the crowd's size limit as well as for the agent's own parameters, so the two cannot
  // disagree.
  static float agent_radius(const nav_mesh_agent& a) { return std::max(0.01f, finite_or(a.radius, 0.5f)); }

  /// `final_approach`: the goal is within reach; avoidance is dropped then, since it treats the mesh
  /// border as a wall a radius thick and would hold agents short of goals near the border.
  dtCrowdAgentParams params_of(const nav_mesh_agent& a, bool final_approach = false) const {
    dtCrowdAgentParams p{};
    p.radius = agent_radius(a);
    p.height = std::max(0.01f, finite_or(a.height, 2));
    p.maxAcceleration = std::max(0.0f, finite_or(a.acceleration, 0));
    p.maxSpeed = std::max(0.0f, finite_or(a.speed, 0));
    p.collisionQueryRange = p.radius * 12;
    p.pathOptimizationRange = p.radius * 30;
    // The clamp keeps the avoidance type below within the configured slots.
    const int prio = std::clamp(a.avoidance_priority, 0, 99);
    // Less important agents keep more distance, so they are the ones that give way.
    p.separationWeight = 0.5f + 3.5f * static_cast<float>(prio) / 99.0f;
    // Integer division spreads 0-99 over Detour's 8 slots: priority 0 gives type 0, 50 gives 4 and
    // 99 gives 7.
    p.obstacleAvoidanceType = static_cast<unsigned char>(prio * DT_CROWD_MAX_OBSTAVOIDANCE_PARAMS / 100);
    p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO;
    // A held agent goes without both flags too, as it has no move of its own to steer.
    if (!held(a) && !final_approach) p.updateFlags |= DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
    p.queryFilterType = 0;
    p.userData = const_cast<nav_mesh_agent*>(&a);
    return p;
  }
  // Written as !(x > 0) so that NaN counts as held, just as zero and negative values do.
  static bool held(const nav_mesh_agent& a) { return a.is_stopped || !(a.speed > 0) || !(a.acceleration > 0); }

  bool make_crowd(int capacity, float radius) {
    // The old crowd goes even if the new one cannot be made. `radius` is the largest agent radius
    // the new crowd is laid out for.
    drop_crowd();
    if (!mesh) return false;
    crowd = dtAllocCrowd();
    // A crowd whose init failed is still allocated, so the failure path frees it through
    // drop_crowd().
    if (!crowd || !crowd->init(capacity, radius, mesh)) {
      drop_crowd();
      return false;
    }
    for (int i = 0; i < DT_CROWD_MAX_OBSTAVOIDANCE_PARAMS; ++i) {
      auto p = nav_detail::avoidance_params(i);
      crowd->setObstacleAvoidanceParams(i, &p);
    }
    // The crowd plans with its own filter, separate from the query's, and both must accept the
    // same polygons or a destination could be found but not reached.
    crowd->getEditableFilter(0)->setIncludeFlags(walk_flag);
    crowd_capacity = capacity;
    crowd_radius = radius;
    return true;
  }
};

// ---- nav_world ----------------------------------------------------------------------------------

nav_world::nav_world(world_services& w) : world_(w), impl_(std::make_unique<impl>()) {}

// Agents may outlive the service. Clearing service_ keeps their destructors from calling into a
// dead object.
nav_world::~nav_world() {
  for (auto* a : impl_->agents) {
    a->slot_ = -1;
    a->crowd_index_ = -1;
    a->service_ = nullptr;
  }
}

bool nav_world::built() const { return impl_->built; }
bool nav_world::has_mesh() const { return impl_->mesh != nullptr; }
int nav_world::polygon_count() const { return impl_->polygons; }
std::size_t nav_world::agent_count() const { return impl_->agents.size(); }
double nav_world::build_seconds() const { return impl_->build_seconds; }
int nav_world::build_count() const { return impl_->builds; }

void nav_world::for_each_outline_edge(const std::function<void(vec3 a, vec3 b)>& edge) const {
  const dtNavMesh* m = impl_->mesh;
  if (!m) return;
  for (int t = 0; t < m->getMaxTiles(); ++t) {
    const dtMeshTile* tile = m->getTile(t);
    // Unused tile slots have no header.
    if (!tile || !tile->header) continue;
    for (int i = 0; i < tile->header->polyCount; ++i) {
      const dtPoly& p = tile->polys[i];
      // Skips off-mesh connections, which have no surface to outline.
      if (p.getType() != DT_POLYTYPE_GROUND) continue;
      for (int j = 0; j < p.vertCount; ++j) {
        if (p.neis[j] != 0) continue;  // shared with a neighbour (or a link to another tile)
        const float* a = &tile->verts[p.verts[j] * 3];
        // The modulo closes the polygon: in a triangle, edge 2 runs from vertex 2 back to vertex
        // 0.
        const float* b = &tile->verts[p.verts[(j + 1) % p.vertCount] * 3];
        edge({a[0], a[1], a[2]}, {b[0], b[1], b[2]});
      }
    }
  }
}

bool nav_world::nearest_point(vec3 p, vec3 half_extents, vec3& out) const {
  return impl_->nearest(p, half_extents, out) != 0;
}

void nav_world::scene_loaded() { build_now(); }

void nav_world::scene_cleared() {
  // The agents stay registered and keep their destinations; only their crowd places are lost.
  for (auto* a : impl_->agents) a->crowd_index_ = -1;
  impl_->drop();
  impl_->built = false;
}

bool nav_world::build_now() {
  auto& m = *impl_;
  const auto started = std::chrono::steady_clock::now();
  for (auto* a : m.agents) a->crowd_index_ = -1;
  m.drop();
  // Set even if no mesh comes out, so that warp() reports stranded agents from here on instead of
  // silently waiting for a build.
  m.built = true;

  std::string error, note;
  const auto& s = world_.settings().nav;
  auto g = nav_detail::gather(world_);
  m.mesh = nav_detail::build_mesh(g, s, error, note);
  if (!note.empty()) world_.log(log_level::info, note);
  if (!error.empty()) world_.log(log_level::error, "navigation: " + error);
  if (m.mesh) {
    m.query = dtAllocNavMeshQuery();
    if (!m.query || dtStatusFailed(m.query->init(m.mesh, query_nodes))) {
      world_.log(log_level::error, "navigation: the nav mesh query could not be set up");
      // Clears the mesh as well, which skips the crowd set-up below and makes the build count as
      // failed.
      m.drop();
    }
  }
  if (m.mesh) {
    // The const pointer is needed: Detour's non-const getTile() overload is private.
    const dtNavMesh* cm = m.mesh;
    const dtMeshTile* tile = cm->getTile(0);
    m.polygons = tile && tile->header ? tile->header->polyCount : 0;
    if (tile && tile->header) {
      m.bmin = v3(tile->header->bmin);
      m.bmax = v3(tile->header->bmax);
    }
    // Starts the crowd with the largest radius among the registered agents, so that placing them
    // below need not rebuild it for a wider one.
    float radius = std::max(0.1f, s.agent_radius);
    for (auto* a : m.agents) radius = std::max(radius, impl::agent_radius(*a));
    // Doubles until everyone fits: 64 agents keep 64 places, 100 agents get 128.
    int cap = first_crowd_capacity;
    while (cap < static_cast<int>(m.agents.size())) cap *= 2;
    if (!m.make_crowd(cap, radius)) {
      world_.log(log_level::error, "navigation: the crowd could not be set up");
      m.drop();
    }
  }
  // Failed builds are timed and counted too; placing the agents comes after the clock is read.
  m.build_seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  ++m.builds;
  world_.trace().emit("nav", "", {{"state", "built"}, {"polygons", m.polygons}, {"triangles", static_cast<int>(g.triangle_count())}});
  // Everyone enabled before the build joins now; off-mesh agents report.
  for (auto* a : std::vector<nav_mesh_agent*>(m.agents)) warp(*a, a->transform().position() - vec3{0, finite_or(a->base_offset, 0), 0});
  // A mesh without polygons gives false here although has_mesh() is then true.
  return m.mesh != nullptr && m.polygons > 0;
}

void nav_world::add_agent(nav_mesh_agent& a) {
  // Enabling twice must not list the agent twice.
  if (a.slot_ >= 0) return;
  a.service_ = this;
  a.slot_ = static_cast<int>(impl_->agents.size());
  impl_->agents.push_back(&a);
  // Before the first build the agent just waits in the list. Taking off base_offset turns the
  // object's origin into a foot point: origin at y = 3 with offset 1 searches from y = 2.
  if (impl_->built) warp(a, a.transform().position() - vec3{0, finite_or(a.base_offset, 0), 0});
}

void nav_world::remove_agent(nav_mesh_agent& a) {
  auto& m = *impl_;
  if (a.slot_ < 0 || a.slot_ >= static_cast<int>(m.agents.size()) || m.agents[static_cast<std::size_t>(a.slot_)] != &a)
    return;
  if (a.crowd_index_ >= 0 && m.crowd) m.crowd->removeAgent(a.crowd_index_);
  a.crowd_index_ = -1;
  a.moving_ = false;
  // The last agent fills the gap: removing A from [A, B, C] leaves [C, B] with C in slot 0.
  // a.slot_ is cleared after last->slot_ is set, so the agent still ends at -1 when it is itself
  // the last.
  auto last = m.agents.back();
  m.agents[static_cast<std::size_t>(a.slot_)] = last;
  last->slot_ = a.slot_;
  m.agents.pop_back();
  a.slot_ = -1;
  a.service_ = nullptr;
}

bool nav_world::warp(nav_mesh_agent& a, vec3 position) {
  auto& m = *impl_;
  if (a.slot_ < 0) return false;
  // Leaves the crowd before the search, so a failed warp leaves the agent off the mesh rather than
  // at its old place.
  if (a.crowd_index_ >= 0 && m.crowd) m.crowd->removeAgent(a.crowd_index_);
  a.crowd_index_ = -1;
  a.moving_ = false;
  if (!m.built) return false;

  const auto& s = world_.settings().nav;
  const float r = impl::agent_radius(a);
  const float h = std::max(0.01f, finite_or(a.height, 2));
  const float cs = std::isfinite(s.cell_size) && s.cell_size > 0 ? s.cell_size : 0.2f;
  // Searches at least two cells to each side, so a thin agent still finds a coarse mesh: radius
  // 0.1 with cells of 0.2 searches 0.4. Vertically it is half the height or twice the climb,
  // whichever is more.
  vec3 extents{std::max(r, 2 * cs), std::max(h * 0.5f, 2 * std::max(0.0f, finite_or(s.agent_climb, 0))),
               std::max(r, 2 * cs)};
  vec3 on_mesh;
  dtPolyRef ref = m.nearest(position, extents, on_mesh);
  if (ref && m.crowd) {
    // The crowd has a fixed size and a largest radius: grow it when needed, bringing everyone along.
    int active = 0;
    // `a` is not counted, since its index was cleared above.
    for (auto* o : m.agents) active += o->crowd_index_ >= 0;
    if (active >= m.crowd_capacity || r > m.crowd_radius) {
      std::vector<nav_mesh_agent*> rejoin;
      for (auto* o : m.agents)
        if (o->crowd_index_ >= 0) {
          // Their indexes belong to the crowd about to be freed and must be cleared before it
          // goes.
          rejoin.push_back(o);
          o->crowd_index_ = -1;
          o->moving_ = false;
        }
      // The loop leaves room for `a` itself: 64 active agents give 128 places. If only the radius
      // was too small, the capacity stays.
      int cap = std::max(m.crowd_capacity, first_crowd_capacity);
      while (cap <= active) cap *= 2;
      if (!m.make_crowd(cap, std::max(r, m.crowd_radius))) {
        world_.log(log_level::error, "navigation: the crowd could not be grown");
        return false;
      }
      // These nested calls also send the agents' destinations to the new crowd. It has places for
      // all of them and `a`, so their number causes no further growth.
      for (auto* o : rejoin) warp(*o, o->written_position_ - vec3{0, finite_or(o->base_offset, 0), 0});
    }
    auto p = m.params_of(a);
    int idx = m.crowd->addAgent(f3(on_mesh), &p);
    // A returned index is not enough: the crowd can take an agent and still find no polygon under
    // it. Such a place is given back below.
    if (idx >= 0 && m.crowd->getAgent(idx)->state != DT_CROWDAGENT_STATE_INVALID) {
      a.crowd_index_ = idx;
      a.off_mesh_reported_ = false;
      a.transform().set_position(on_mesh + vec3{0, finite_or(a.base_offset, 0), 0});
      // Read back from the transform, so that rounding in set_position() is not mistaken for a
      // teleport.
      a.written_position_ = a.transform().position();
      // Uses the requested point rather than the resolved one, which may have been the nearest
      // point of an earlier mesh.
      if (a.has_destination_) set_destination(a, a.requested_);
      return true;
    }
    if (idx >= 0) m.crowd->removeAgent(idx);
  }
  if (!a.off_mesh_reported_) {
    // Cleared on the next successful join, so an agent that loses the mesh again is reported
    // again.
    a.off_mesh_reported_ = true;
    world_.log(log_level::warning,
               "nav_mesh_agent: " + to_string(position) +
                   (m.mesh ? " is not on the nav mesh" : " has no nav mesh to walk on (no static walkable geometry)") +
                   "; the agent stands still",
               &a.object());
  }
  return false;
}

bool nav_world::set_destination(nav_mesh_agent& a, vec3 target) {
  auto& m = *impl_;
  // A refused target leaves the current destination as it was.
  if (!target.is_finite()) return false;
  a.requested_ = target;
  a.has_destination_ = true;
  if (a.crowd_index_ < 0 || !m.crowd) {
    a.destination_ = target;
    a.destination_resolved_ = false;
    a.arrived_ = false;
    return !m.built;  // no mesh yet: resolved once the agent joins one
  }
  vec3 on_mesh;
  dtPolyRef ref = m.nearest_anywhere(target, on_mesh);
  if (!ref) {
    a.destination_ = target;
    a.destination_resolved_ = false;
    return false;
  }
  // Compared before destination_ is overwritten; 1e-6 is the square of a distance of 0.001.
  const bool same = a.destination_resolved_ && (on_mesh - a.destination_).sqr_magnitude() < 1e-6f;
  a.destination_ = on_mesh;
  a.destination_resolved_ = true;
  const dtCrowdAgent* ag = m.crowd->getAgent(a.crowd_index_);
  const float stop = std::max(arrive_epsilon, finite_or(a.stopping_distance, 0));
  // Already there: arrives at once without asking for a path. The trace is sent only if the agent
  // had not arrived before.
  if (distance(v3(ag->npos), on_mesh) <= stop) {
    if (a.moving_) m.crowd->resetMoveTarget(a.crowd_index_);
    a.moving_ = false;
    if (!a.arrived_) {
      a.arrived_ = true;
      world_.trace().emit("nav", &a.object(), {{"state", "arrived"}, {"position", v3(ag->npos)}});
    }
    return true;
  }
  // Lets game code set the same destination every frame without restarting the path each time.
  if (same && (a.moving_ || impl::held(a))) return true;
  a.arrived_ = false;
  // With arrived_ and moving_ both false, frame_step() sends the request once the hold ends.
  if (impl::held(a)) return true;  // resumed when released
  m.crowd->requestMoveTarget(a.crowd_index_, ref, f3(on_mesh));
  // Traced only when starting from rest; a new destination on the way sends nothing.
  if (!a.moving_) world_.trace().emit("nav", &a.object(), {{"state", "moving"}, {"destination", on_mesh}});
  a.moving_ = true;
  return true;
}

void nav_world::reset_path(nav_mesh_agent& a) {
  if (a.crowd_index_ >= 0 && impl_->crowd && a.moving_) impl_->crowd->resetMoveTarget(a.crowd_index_);
  a.moving_ = false;
  a.has_destination_ = false;
  a.destination_resolved_ = false;
  a.arrived_ = false;
}

float nav_world::remaining_distance(const nav_mesh_agent& a) const {
  auto& m = *impl_;
  if (!a.has_destination_) return 0;
  // Infinity, so that an agent off the mesh never looks close to its goal.
  if (a.crowd_index_ < 0 || !m.crowd) return std::numeric_limits<float>::infinity();
  const dtCrowdAgent* ag = m.crowd->getAgent(a.crowd_index_);
  vec3 pos = v3(ag->npos);
  // No path to measure yet, so the straight line stands in.
  if (!a.moving_ || ag->targetState != DT_CROWDAGENT_TARGET_VALID || ag->ncorners == 0)
    return distance(pos, a.destination_);
  float sum = 0;
  vec3 prev = pos;
  for (int i = 0; i < ag->ncorners; ++i) {
    vec3 c = v3(&ag->cornerVerts[i * 3]);
    sum += distance(prev, c);
    prev = c;
  }
  // The crowd holds only the next few corners. If the last one is not the path's end, the rest is
  // added as a straight line, so the sum can fall short of the true length. Corners 3 and 4 units
  // apart with the end reached give 7.
  if (!(ag->cornerFlags[ag->ncorners - 1] & DT_STRAIGHTPATH_END)) sum += distance(prev, v3(ag->targetPos));
  return sum;
}

void nav_world::path_ahead(const nav_mesh_agent& a, std::vector<vec3>& out) const {
  out.clear();
  if (!a.has_destination_) return;
  const auto& m = *impl_;
  if (a.crowd_index_ >= 0 && m.crowd && a.moving_) {
    const dtCrowdAgent* ag = m.crowd->getAgent(a.crowd_index_);
    if (ag->targetState == DT_CROWDAGENT_TARGET_VALID)
      for (int i = 0; i < ag->ncorners; ++i) out.push_back(v3(&ag->cornerVerts[i * 3]));
  }
  // The last corner may already be the destination, which should not appear twice.
  if (out.empty() || (out.back() - a.destination_).sqr_magnitude() > 1e-6f) out.push_back(a.destination_);
}

vec3 nav_world::velocity(const nav_mesh_agent& a) const {
  if (a.crowd_index_ < 0 || !impl_->crowd) return {};
  return v3(impl_->crowd->getAgent(a.crowd_index_)->vel);
}

void nav_world::frame_step(float dt) {
  auto& m = *impl_;
  // Also turns away a NaN dt, which would spread through the crowd's state.
  if (!m.crowd || !(dt > 0) || !std::isfinite(dt)) return;
  // Game code may have moved agents, changed their settings or held them.
  // (By index: warp may rebuild the crowd but never changes the agent list.)
  for (std::size_t i = 0; i < m.agents.size(); ++i) {
    nav_mesh_agent* a = m.agents[i];
    if (a->crowd_index_ < 0) continue;
    vec3 now = a->transform().position();
    if ((now - a->written_position_).sqr_magnitude() > teleport_epsilon * teleport_epsilon) {
      warp(*a, now - vec3{0, finite_or(a->base_offset, 0), 0});
      if (a->crowd_index_ < 0) continue;
    }
    // With radius 0.5 this starts under 1 unit from the goal. The distance comes from the corners
    // of the previous update.
    const bool final_approach = a->moving_ && remaining_distance(*a) < 2 * impl::agent_radius(*a);
    auto p = m.params_of(*a, final_approach);
    // Sent every frame, so changed fields take effect without a setter.
    m.crowd->updateAgentParameters(a->crowd_index_, &p);
    if (impl::held(*a)) {
      // Only the crowd's request is dropped; has_destination_ stays and lets the branch below
      // resume the walk.
      if (a->moving_) m.crowd->resetMoveTarget(a->crowd_index_);
      a->moving_ = false;
    } else if (a->has_destination_ && !a->moving_ && !a->arrived_) {
      set_destination(*a, a->requested_);
    }
  }

  m.crowd->update(dt, nullptr);

  for (auto* a : m.agents) {
    if (a->crowd_index_ < 0) continue;
    const dtCrowdAgent* ag = m.crowd->getAgent(a->crowd_index_);
    vec3 pos = v3(ag->npos);
    // A broken position is not written, so the object stays where it last was.
    if (!pos.is_finite()) continue;
    auto& t = a->transform();
    t.set_position(pos + vec3{0, finite_or(a->base_offset, 0), 0});
    vec3 vel = v3(ag->vel);
    float flat = std::sqrt(vel.x * vel.x + vel.z * vel.z);
    if (flat > turn_min_speed) {
      vec3 f = t.forward();
      // An object facing straight up or down has no heading to turn from.
      if (f.x * f.x + f.z * f.z > 1e-8f) {
        // Yaw is 0 along +z and 90 along +x, the same measure for both angles.
        float have = std::atan2(f.x, f.z) * rad2deg;
        float want = std::atan2(vel.x, vel.z) * rad2deg;
        float step = std::max(0.0f, finite_or(a->angular_speed, 0)) * dt;
        // At 120 degrees per second and dt 0.05 the step is 6, so a quarter turn takes 15 frames.
        float turn = mathf::clamp(mathf::delta_angle(have, want), -step, step);
        // Multiplying from the left turns about the world's up axis, not the object's; normalizing
        // keeps rounding from building up.
        if (turn != 0) t.set_rotation((quat::angle_axis(turn, vec3::up()) * t.rotation()).normalized());
      }
    }
    a->written_position_ = t.position();
    // While a path is still being planned the distance is a straight line, which could signal
    // arrival through a wall.
    if (a->moving_ && ag->targetState == DT_CROWDAGENT_TARGET_VALID) {
      const float stop = std::max(arrive_epsilon, finite_or(a->stopping_distance, 0));
      if (remaining_distance(*a) <= stop) {
        m.crowd->resetMoveTarget(a->crowd_index_);
        a->moving_ = false;
        a->arrived_ = true;
        world_.trace().emit("nav", &a->object(), {{"state", "arrived"}, {"position", pos}});
      }
    }
  }
}

// ---- nav_mesh_agent -----------------------------------------------------------------------------

nav_mesh_agent::~nav_mesh_agent() {
  // service_ is null if the agent was disabled before or the service went first.
  if (service_) service_->remove_agent(*this);
}

void nav_mesh_agent::on_enable() { services().service<nav_world>()->add_agent(*this); }

void nav_mesh_agent::on_disable() {
  if (service_) service_->remove_agent(*this);
}

bool nav_mesh_agent::set_destination(vec3 target) {
  if (!service_) {
    if (!target.is_finite()) return false;
    // Kept until the agent is enabled; warp() then passes requested_ on to the service.
    requested_ = destination_ = target;
    has_destination_ = true;
    destination_resolved_ = false;
    arrived_ = false;
    return true;
  }
  return service_->set_destination(*this, target);
}

void nav_mesh_agent::reset_path() {
  if (service_) {
    service_->reset_path(*this);
    return;
  }
  has_destination_ = destination_resolved_ = arrived_ = false;
}

float nav_mesh_agent::remaining_distance() const {
  if (!has_destination_) return 0;
  // Infinity rather than 0, which would read as having arrived.
  return service_ ? service_->remaining_distance(*this) : std::numeric_limits<float>::infinity();
}

void nav_mesh_agent::path_ahead(std::vector<vec3>& out) const {
  if (service_) return service_->path_ahead(*this, out);
  out.clear();
  if (has_destination_) out.push_back(destination_);
}

vec3 nav_mesh_agent::velocity() const { return service_ ? service_->velocity(*this) : vec3{}; }

bool nav_mesh_agent::warp(vec3 position) {
  if (!position.is_finite()) return false;
  if (!service_) {
    // Without a service there is no mesh to snap to, so the object goes to the exact point and the
    // result is false.
    transform().set_position(position);
    return false;
  }
  return service_->warp(*this, position);
}

void nav_walk_to::start() {
  // Works before the agent is registered as well, since set_destination() then stores the point.
  if (auto* a = get_component<nav_mesh_agent>()) a->set_destination(point);
  else services().log(log_level::warning, "nav_walk_to: no nav_mesh_agent on this object", &object());
}

}  // namespace engine
