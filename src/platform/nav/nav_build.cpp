#include "platform/nav/nav_build.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <list>
#include <memory>
#include <mutex>

#include "platform/scene/transform.h"

namespace engine::nav_detail {

namespace {

// Grids larger than this many cells are built with coarser cells (memory grows with the cell count).
constexpr double max_cells = 2048.0 * 2048.0;
// Detour keeps a tile's vertex indices in 16 bits.
constexpr int max_tile_verts = 0xfffe;

bool finite(float v) { return std::isfinite(v); }

/// Keeps Recast's errors for the build report.
class build_context : public rcContext {
 public:
  // The argument switches logging on; without it Recast would not call doLog and a failed build
  // would name only its step.
  build_context() : rcContext(true) {}
  std::string errors;

 protected:
  void doLog(const rcLogCategory category, const char* msg, const int len) override {
    if (category != RC_LOG_ERROR || len <= 0) return;
    if (!errors.empty()) errors += "; ";
    errors.append(msg, static_cast<std::size_t>(len));
  }
};

// One deleter serves all five types: overloading picks the free function that belongs to the
// matching rcAlloc call.
struct recast_free {
  void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
  void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
  void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
  void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
  void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); }
};
template <class T>
using rc_ptr = std::unique_ptr<T, recast_free>;

// World-space corners in a fixed order that the face table in add_box relies on. The bits of the
// index pick the signs: corner 5 (binary 101) is +x, -y, +z.
std::vector<vec3> box_corners(const transform& t, vec3 center, vec3 size) {
  std::vector<vec3> c;
  c.reserve(8);
  vec3 h = size * 0.5f;
  for (int i = 0; i < 8; ++i) {
    vec3 local{center.x + ((i & 1) ? h.x : -h.x), center.y + ((i & 2) ? h.y : -h.y),
               center.z + ((i & 4) ? h.z : -h.z)};
    c.push_back(t.transform_point(local));
  }
  return c;
}

/// Convex hull of points in the x-z plane, counter-clockwise (monotone chain).
std::vector<vec3> hull_xz(std::vector<vec3> p) {
  std::sort(p.begin(), p.end(), [](vec3 a, vec3 b) { return a.x < b.x || (a.x == b.x && a.z < b.z); });
  // Positive for a left turn in (x, z), zero for collinear or repeated points. Popping on <= 0
  // therefore also removes duplicates: an upright box gives eight corners but only four distinct
  // footprints, and four remain.
  auto turn = [](vec3 o, vec3 a, vec3 b) { return (a.x - o.x) * (b.z - o.z) - (a.z - o.z) * (b.x - o.x); };
  std::vector<vec3> h(2 * p.size());
  std::size_t k = 0;
  for (std::size_t i = 0; i < p.size(); ++i) {
    while (k >= 2 && turn(h[k - 2], h[k - 1], p[i]) <= 0) --k;
    h[k++] = p[i];
  }
  // Second chain, walked back from the last point. Starting t at k + 1 keeps this pass from
  // popping the first chain.
  for (std::size_t i = p.size() - 1, t = k + 1; i > 0; --i) {
    while (k >= t && turn(h[k - 2], h[k - 1], p[i - 1]) <= 0) --k;
    h[k++] = p[i - 1];
  }
  // The second chain ends on the starting point again, so the last entry is dropped.
  h.resize(k > 1 ? k - 1 : k);
  return h;
}

}  // namespace

void geometry::add_triangle(vec3 a, vec3 b, vec3 c, bool walk) {
  if (!a.is_finite() || !b.is_finite() || !c.is_finite()) return;
  // The cross product's length is twice the area, so this squared limit drops triangles below
  // about 5e-7 square units.
  if (cross(b - a, c - a).sqr_magnitude() < 1e-12f) return;
  // Vertices are not shared between triangles: each one appends three of its own, and base is the
  // index of the first.
  int base = static_cast<int>(verts.size() / 3);
  for (vec3 v : {a, b, c}) {
    verts.push_back(v.x);
    verts.push_back(v.y);
    verts.push_back(v.z);
  }
  tris.push_back(base);
  tris.push_back(base + 1);
  tris.push_back(base + 2);
  walkable.push_back(walk ? 1 : 0);
}

void geometry::add_box(const transform& t, vec3 center, vec3 size, bool walk) {
  // Written as a negated test so that NaN fails too. A height of 0 is allowed: the side faces then
  // have no area and add_triangle drops them, leaving top and bottom.
  if (!(size.x > 0 && size.y >= 0 && size.z > 0) || !size.is_finite() || !center.is_finite()) return;
  auto c = box_corners(t, center, size);
  // Corner index bits: 1 = +x, 2 = +y, 4 = +z. Faces wound so that their normals point outward
  // (Recast reads the slope from the winding: counter-clockwise seen from outside).
  static const int faces[6][4] = {
      {2, 6, 7, 3},  // +y
      {0, 1, 5, 4},  // -y
      {1, 3, 7, 5},  // +x
      {0, 4, 6, 2},  // -x
      {4, 5, 7, 6},  // +z
      {0, 2, 3, 1},  // -z
  };
  for (auto& f : faces) {
    add_triangle(c[f[0]], c[f[1]], c[f[2]], walk);
    add_triangle(c[f[0]], c[f[2]], c[f[3]], walk);
  }
}

void geometry::add_carve_box(const transform& t, vec3 center, vec3 size) {
  if (!(size.x > 0 && size.y > 0 && size.z > 0) || !size.is_finite() || !center.is_finite()) return;
  auto c = box_corners(t, center, size);
  // Finite inputs can still overflow in the transform, and a NaN would break the ordering that the
  // sort in hull_xz depends on.
  for (auto& p : c)
    if (!p.is_finite()) return;
  carve_volume v;
  // The height range spans all eight transformed corners, so a tilted box is carved over its full
  // height everywhere in its footprint.
  v.ymin = c[0].y;
  v.ymax = c[0].y;
  for (auto& p : c) {
    v.ymin = std::min(v.ymin, p.y);
    v.ymax = std::max(v.ymax, p.y);
  }
  auto h = hull_xz(c);
  // A footprint squashed to a line or a point encloses nothing to carve.
  if (h.size() < 3) return;
  for (auto& p : h) {
    v.verts.push_back(p.x);
    v.verts.push_back(v.ymin);
    v.verts.push_back(p.z);
  }
  volumes.push_back(std::move(v));
}

std::string check_settings(const nav_settings& s) {
  // Builds messages such as "settings.nav.cell_size = 0.000000: must be above 0".
  auto bad = [](const char* name, float v, const char* need) {
    return std::string("settings.nav.") + name + " = " + std::to_string(v) + ": must be " + need;
  };
  if (!finite(s.cell_size) || s.cell_size <= 0) return bad("cell_size", s.cell_size, "above 0");
  if (!finite(s.cell_height) || s.cell_height <= 0) return bad("cell_height", s.cell_height, "above 0");
  if (!finite(s.agent_radius) || s.agent_radius < 0) return bad("agent_radius", s.agent_radius, "0 or more");
  if (!finite(s.agent_height) || s.agent_height <= 0) return bad("agent_height", s.agent_height, "above 0");
  if (!finite(s.agent_climb) || s.agent_climb < 0) return bad("agent_climb", s.agent_climb, "0 or more");
  if (!finite(s.agent_max_slope) || s.agent_max_slope < 0 || s.agent_max_slope >= 90)
    return bad("agent_max_slope", s.agent_max_slope, "at least 0 and below 90 degrees");
  // Voxel counts beyond these would overflow Recast's span heights or make a meaningless grid.
  if (s.agent_height / s.cell_height > 1000 || s.agent_climb / s.cell_height > 1000)
    return "settings.nav.cell_height = " + std::to_string(s.cell_height) + ": too small for the agent height and climb";
  if (s.agent_radius / s.cell_size > 1000)
    return "settings.nav.cell_size = " + std::to_string(s.cell_size) + ": too small for the agent radius";
  return {};
}

namespace {

/// The grid's corners and cell size for the geometry: false, with `error` saying why, when the
/// geometry is too far out, too tall or too large; coarser cells (said in `note`) when it has too
/// many of them.
bool grid_for(const geometry& g, const nav_settings& s, float bmin[3], float bmax[3], float& cs, std::string& error,
              std::string& note) {
  rcCalcBounds(g.verts.data(), static_cast<int>(g.verts.size() / 3), bmin, bmax);
  // Far-flung coordinates would overflow Recast's integer voxel coordinates.
  for (int i = 0; i < 3; ++i)
    if (!(std::abs(bmin[i]) < 1e6f && std::abs(bmax[i]) < 1e6f)) {
      error = "the level's static geometry reaches beyond a million units from the origin";
      return false;
    }
  if ((bmax[1] - bmin[1]) / s.cell_height > 1e6f) {
    error = "the level's static geometry is too tall for settings.nav.cell_height";
    return false;
  }
  cs = s.cell_size;
  double cells = static_cast<double>((bmax[0] - bmin[0]) / cs + 1) * static_cast<double>((bmax[2] - bmin[2]) / cs + 1);
  if (!(cells <= max_cells)) {
    float grown = cs * static_cast<float>(std::sqrt(cells / max_cells)) * 1.01f;
    if (!finite(grown)) {
      error = "the level's static geometry is too large for a nav mesh";
      return false;
    }
    note = "nav mesh cells widened from " + std::to_string(cs) + " to " + std::to_string(grown) +
           " to fit the level";
    cs = grown;
  }
  {
    const double side_x = (bmax[0] - bmin[0]) / cs, side_z = (bmax[2] - bmin[2]) / cs;
    if (std::max(side_x, side_z) > max_grid_side) {
      // Name the source that reaches furthest along the long side: it is what to shorten or split.
      const bool along_x = side_x >= side_z;
      const geometry_source* longest = nullptr;
      float longest_len = -1;
      for (auto& src : g.sources) {
        float len = along_x ? src.max_x - src.min_x : src.max_z - src.min_z;
        if (len > longest_len) longest = &src, longest_len = len;
      }
      char buf[256];
      std::snprintf(buf, sizeof buf,
                    "the level's static geometry is %.0f m long along %s: %.0f cells of %.3g m, beyond the build's "
                    "budget of %d cells a side",
                    static_cast<double>(along_x ? bmax[0] - bmin[0] : bmax[2] - bmin[2]), along_x ? "x" : "z",
                    std::max(side_x, side_z), static_cast<double>(cs), max_grid_side);
      error = buf;
      if (longest) {
        std::snprintf(buf, sizeof buf, "; the longest part is %s (%.0f m)", longest->name.c_str(),
                      static_cast<double>(longest_len));
        error += buf;
      }
      return false;
    }
  }
  // Recast puts a surface on the top of the voxel it falls in. Starting the grid just under one cell
  // below the lowest point puts surfaces a whole number of cells above it (floors on level boxes)
  // exactly where they are, instead of a cell too high; others stay within one cell.
  bmin[1] -= s.cell_height * 0.999f;
  return true;
}

rcConfig config_for(const nav_settings& s, float cs, const float bmin[3], const float bmax[3]) {
  const float ch = s.cell_height;
  rcConfig cfg{};
  cfg.cs = cs;
  cfg.ch = ch;
  cfg.walkableSlopeAngle = s.agent_max_slope;
  cfg.walkableHeight = std::max(3, static_cast<int>(std::ceil(s.agent_height / ch)));
  cfg.walkableClimb = static_cast<int>(std::floor(s.agent_climb / ch));
  cfg.walkableRadius = static_cast<int>(std::ceil(s.agent_radius / cs));
  cfg.maxEdgeLen = static_cast<int>(12.0f / cs);
  cfg.maxSimplificationError = 1.3f;
  cfg.minRegionArea = 8 * 8;
  cfg.mergeRegionArea = 20 * 20;
  cfg.maxVertsPerPoly = 6;
  cfg.detailSampleDist = cs * 6;
  cfg.detailSampleMaxError = ch;
  rcVcopy(cfg.bmin, bmin);
  rcVcopy(cfg.bmax, bmax);
  rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
  return cfg;
}

/// One run of the Recast steps: a failing step names itself and what Recast said in `error`.
struct recast_run {
  const rcConfig& cfg;
  const geometry& g;
  std::string& error;
  build_context ctx;

  bool fail(const char* step) {
    error = std::string("nav mesh build failed at ") + step + (ctx.errors.empty() ? "" : ": " + ctx.errors);
    return false;
  }
};

/// The compact heightfield of the surfaces that may be walked on: where the slope allows it and
/// the source may be walked on, without spans too low to stand in or ledges; null on a failure.
rc_ptr<rcCompactHeightfield> walkable_heightfield(recast_run& r) {
  const rcConfig& cfg = r.cfg;
  const geometry& g = r.g;
  const int nverts = static_cast<int>(g.verts.size() / 3);
  const int ntris = static_cast<int>(g.triangle_count());
  rc_ptr<rcHeightfield> solid(rcAllocHeightfield());
  if (!solid || !rcCreateHeightfield(&r.ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
    return r.fail("the heightfield"), nullptr;
  std::vector<unsigned char> areas(static_cast<std::size_t>(ntris), 0);
  rcMarkWalkableTriangles(&r.ctx, cfg.walkableSlopeAngle, g.verts.data(), nverts, g.tris.data(), ntris, areas.data());
  for (int i = 0; i < ntris; ++i)
    if (!g.walkable[static_cast<std::size_t>(i)]) areas[static_cast<std::size_t>(i)] = RC_NULL_AREA;
  if (!rcRasterizeTriangles(&r.ctx, g.verts.data(), nverts, g.tris.data(), areas.data(), ntris, *solid,
                            cfg.walkableClimb))
    return r.fail("rasterising"), nullptr;
  rcFilterLowHangingWalkableObstacles(&r.ctx, cfg.walkableClimb, *solid);
  rcFilterLedgeSpans(&r.ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
  rcFilterWalkableLowHeightSpans(&r.ctx, cfg.walkableHeight, *solid);

  rc_ptr<rcCompactHeightfield> chf(rcAllocCompactHeightfield());
  if (!chf || !rcBuildCompactHeightfield(&r.ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf))
    return r.fail("the compact heightfield"), nullptr;
  return chf;
}

/// Carves the volumes out, keeps agents a radius from every edge and splits the rest into regions.
bool carve_and_partition(recast_run& r, rcCompactHeightfield& chf) {
  const rcConfig& cfg = r.cfg;
  const float ch = cfg.ch;
  // Carved volumes first, so that erosion keeps agents a radius away from them too.
  // A cell of slack on each end: the surface on top of a box sits on the box's top voxel.
  for (auto& v : r.g.volumes) {
    bool inside = v.ymax >= cfg.bmin[1] - ch && v.ymin <= cfg.bmax[1] + ch;
    for (std::size_t i = 0; inside && i < v.verts.size(); i += 3)
      inside = std::abs(v.verts[i]) < 1e6f && std::abs(v.verts[i + 2]) < 1e6f;
    if (!inside) continue;  // nothing there to carve
    rcMarkConvexPolyArea(&r.ctx, v.verts.data(), static_cast<int>(v.verts.size() / 3), v.ymin - ch, v.ymax + ch,
                         RC_NULL_AREA, chf);
  }
  if (!rcErodeWalkableArea(&r.ctx, cfg.walkableRadius, chf)) return r.fail("eroding by the agent radius");
  if (!rcBuildDistanceField(&r.ctx, chf)) return r.fail("the distance field");
  if (!rcBuildRegions(&r.ctx, chf, 0, cfg.minRegionArea, cfg.mergeRegionArea)) return r.fail("regions");
  return true;
}

struct poly_meshes {
  rc_ptr<rcPolyMesh> poly;
  rc_ptr<rcPolyMeshDetail> detail;
};

/// The regions' outlines as polygons with their detail meshes; false on a failure, true with no
/// polygons when nothing is walkable.
bool polygons(recast_run& r, rcCompactHeightfield& chf, poly_meshes& out) {
  const rcConfig& cfg = r.cfg;
  rc_ptr<rcContourSet> cset(rcAllocContourSet());
  if (!cset || !rcBuildContours(&r.ctx, chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset))
    return r.fail("contours");
  if (cset->nconts == 0) return true;  // nothing walkable
  rc_ptr<rcPolyMesh> pmesh(rcAllocPolyMesh());
  if (!pmesh || !rcBuildPolyMesh(&r.ctx, *cset, cfg.maxVertsPerPoly, *pmesh)) return r.fail("polygons");
  if (pmesh->npolys == 0) return true;
  if (pmesh->nverts > max_tile_verts) {
    r.error = "the level's walkable area is too detailed for one nav mesh tile (" + std::to_string(pmesh->nverts) +
              " vertices)";
    return false;
  }
  rc_ptr<rcPolyMeshDetail> dmesh(rcAllocPolyMeshDetail());
  if (!dmesh || !rcBuildPolyMeshDetail(&r.ctx, *pmesh, chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *dmesh))
    return r.fail("the detail mesh");
  out.poly = std::move(pmesh);
  out.detail = std::move(dmesh);
  return true;
}

/// The Detour mesh data of the polygons, one flag (walkable) on each; empty on a failure.
std::string detour_data(recast_run& r, const nav_settings& s, rcPolyMesh& pmesh, const rcPolyMeshDetail& dmesh) {
  for (int i = 0; i < pmesh.npolys; ++i) pmesh.flags[i] = pmesh.areas[i] == RC_WALKABLE_AREA ? 1 : 0;

  dtNavMeshCreateParams p{};
  p.verts = pmesh.verts;
  p.vertCount = pmesh.nverts;
  p.polys = pmesh.polys;
  p.polyAreas = pmesh.areas;
  p.polyFlags = pmesh.flags;
  p.polyCount = pmesh.npolys;
  p.nvp = pmesh.nvp;
  p.detailMeshes = dmesh.meshes;
  p.detailVerts = dmesh.verts;
  p.detailVertsCount = dmesh.nverts;
  p.detailTris = dmesh.tris;
  p.detailTriCount = dmesh.ntris;
  p.walkableHeight = s.agent_height;
  p.walkableRadius = s.agent_radius;
  p.walkableClimb = s.agent_climb;
  rcVcopy(p.bmin, pmesh.bmin);
  rcVcopy(p.bmax, pmesh.bmax);
  p.cs = r.cfg.cs;
  p.ch = r.cfg.ch;
  p.buildBvTree = true;

  unsigned char* data = nullptr;
  int size = 0;
  if (!dtCreateNavMeshData(&p, &data, &size)) return r.fail("the Detour mesh data"), std::string();
  std::string out(reinterpret_cast<const char*>(data), static_cast<std::size_t>(size));
  dtFree(data);
  return out;
}

/// A Detour mesh of its own copy of `data`; null (with `error`) on a failure.
dtNavMesh* mesh_of(const std::string& data, std::string& error) {
  auto* copy = static_cast<unsigned char*>(dtAlloc(static_cast<int>(data.size()), DT_ALLOC_PERM));
  dtNavMesh* nav = copy ? dtAllocNavMesh() : nullptr;
  if (!nav) {
    dtFree(copy);
    error = "nav mesh build failed at allocating the Detour mesh";
    return nullptr;
  }
  std::memcpy(copy, data.data(), data.size());
  if (dtStatusFailed(nav->init(copy, static_cast<int>(data.size()), DT_TILE_FREE_DATA))) {
    dtFree(copy);
    dtFreeNavMesh(nav);
    error = "nav mesh build failed at initialising the Detour mesh";
    return nullptr;
  }
  return nav;
}

/// Everything a build's result depends on, as bytes: the geometry and the settings. Equal inputs
/// build equal meshes, so a scene loaded again (the same level in a later run, a level that
/// includes another's static geometry unchanged) takes the mesh built before.
std::string build_input(const geometry& g, const nav_settings& s) {
  std::string key;
  auto put = [&key](const void* p, std::size_t n) { key.append(static_cast<const char*>(p), n); };
  auto put_size = [&put](std::size_t n) { put(&n, sizeof n); };
  put(&s, sizeof s);
  put_size(g.verts.size());
  put(g.verts.data(), g.verts.size() * sizeof(float));
  put_size(g.tris.size());
  put(g.tris.data(), g.tris.size() * sizeof(int));
  put_size(g.walkable.size());
  put(g.walkable.data(), g.walkable.size());
  put_size(g.volumes.size());
  for (auto& v : g.volumes) {
    put_size(v.verts.size());
    put(v.verts.data(), v.verts.size() * sizeof(float));
    put(&v.ymin, sizeof v.ymin);
    put(&v.ymax, sizeof v.ymax);
  }
  return key;
}

/// The last few meshes built in this process, most recent first: input, Detour data and note.
class built_meshes {
 public:
  bool find(const std::string& input, std::string& data, std::string& note) {
    std::lock_guard lock(mutex_);
    for (auto it = entries_.begin(); it != entries_.end(); ++it)
      if (it->input == input) {
        entries_.splice(entries_.begin(), entries_, it);
        data = it->data;
        note = it->note;
        return true;
      }
    return false;
  }
  void clear() {
    std::lock_guard lock(mutex_);
    entries_.clear();
  }
  void add(std::string input, std::string data, std::string note) {
    std::lock_guard lock(mutex_);
    entries_.push_front({std::move(input), std::move(data), std::move(note)});
    if (entries_.size() > kept) entries_.pop_back();
  }

 private:
  static constexpr std::size_t kept = 8;
  struct entry {
    std::string input, data, note;
  };
  std::mutex mutex_;
  std::list<entry> entries_;
};

built_meshes& built() {
  static built_meshes b;
  return b;
}

}  // namespace

void forget_built_meshes() { built().clear(); }

dtNavMesh* build_mesh(const geometry& g, const nav_settings& s, std::string& error, std::string& note) {
  error.clear();
  note.clear();
  if (g.triangle_count() == 0) return nullptr;
  if (auto e = check_settings(s); !e.empty()) {
    error = e;
    return nullptr;
  }
  std::string input = build_input(g, s), data;
  if (built().find(input, data, note)) return mesh_of(data, error);
  float bmin[3], bmax[3], cs = 0;
  if (!grid_for(g, s, bmin, bmax, cs, error, note)) return nullptr;
  const rcConfig cfg = config_for(s, cs, bmin, bmax);
  if (cfg.width <= 0 || cfg.height <= 0) return nullptr;

  recast_run r{cfg, g, error, {}};
  rc_ptr<rcCompactHeightfield> chf = walkable_heightfield(r);
  if (!chf || !carve_and_partition(r, *chf)) return nullptr;
  poly_meshes meshes;
  if (!polygons(r, *chf, meshes) || !meshes.poly) return nullptr;
  chf.reset();
  data = detour_data(r, s, *meshes.poly, *meshes.detail);
  if (data.empty()) return nullptr;
  dtNavMesh* nav = mesh_of(data, error);
  if (nav) built().add(std::move(input), std::move(data), note);
  return nav;
}

}  // namespace engine::nav_detail
