// How loading and tearing down grow with the number of objects: levels of 1,000 to 10,000 objects
// (the object limit) in a few shapes, written at run time, each taken through the steps a run
// makes: the check (`sandbox check`'s validation), the build into a world, its nav mesh, the first
// frame, and the teardown (the world destroyed). Each step is reported per object at every size and
// as its growth from 1,000 to 10,000 objects (linear is 10x) and from 5,000 to 10,000 (2x). The bare baseline of the check is
// nlohmann's parse of the same text; those of the first frame and the teardown, for the levels
// with colliders, a bare Bullet world given the same boxes and one step, then emptied body by body.
#include <btBulletDynamicsCommon.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "bench_main.h"
#include "game/register_game.h"
#include "platform/level/loader.h"
#include "platform/nav/nav_build.h"
#include "platform/nav/nav_world.h"
#include "platform/runtime/world.h"

namespace {

namespace fs = std::filesystem;
using clock_type = std::chrono::steady_clock;

constexpr int tries = 3;  // every figure is the best of three (of six up to 2,500 objects)
const int sizes[] = {1000, 2500, 5000, 10000};
constexpr int size_count = 4;

/// Where object i of n stands: a square grid 1.5 m apart, centred, above the ground.
std::string grid_position(int i, int n) {
  int side = 1;
  while (side * side < n) ++side;
  const double x = (i % side) * 1.5 - side * 0.75, z = (i / side) * 1.5 - side * 0.75;
  char buf[96];
  std::snprintf(buf, sizeof buf, "[%.2f, 0.5, %.2f]", x, z);
  return buf;
}

/// A level of `n` objects (templates and copies counted, as the object limit counts them).
struct shape {
  const char* name;
  const char* what;
  std::function<std::string(int n)> level;
  int (*boxes)(int n);  // boxes of its scene that enter the physics world
  bool dynamic;         // whether they are rigid bodies (else static colliders)
};

int no_boxes(int) { return 0; }
int every_object(int n) { return n; }

std::string objects_level(int n, const std::function<std::string(int i)>& object, const std::string& templates = {}) {
  std::string s = "{\n";
  if (!templates.empty()) s += "  \"templates\": {" + templates + "},\n";
  s += "  \"objects\": [\n";
  for (int i = 0; i < n; ++i) s += "    " + object(i) + (i + 1 < n ? ",\n" : "\n");
  return s + "  ]\n}\n";
}

/// A group of 100 objects 11 levels deep: a chain of 10, each link with 9 leaves beside the next link.
std::string tree_group(int g, int depth = 0) {
  std::string s = "{\"name\": \"" + std::string(depth == 0 ? "tree_" + std::to_string(g) : "link") +
                  "\", \"position\": [0, 0.1, 0], \"children\": [";
  for (int leaf = 0; leaf < 9; ++leaf)
    s += (leaf ? ", " : "") + std::string("{\"name\": \"leaf_") + std::to_string(leaf) + "\", \"tag\": \"leaf\"}";
  if (depth < 9) s += ", " + tree_group(g, depth + 1);
  return s + "]}";
}

const shape shapes[] = {
    {"empty", "root objects with a name and a position",
     [](int n) {
       return objects_level(n, [n](int i) {
         return "{\"name\": \"o_" + std::to_string(i) + "\", \"position\": " + grid_position(i, n) + "}";
       });
     },
     no_boxes, false},
    {"static", "root objects with a box collider (static bodies)",
     [](int n) {
       return objects_level(n, [n](int i) {
         return "{\"name\": \"wall_" + std::to_string(i) + "\", \"position\": " + grid_position(i, n) +
                ", \"components\": [{\"type\": \"box_collider\", \"size\": [1, 1, 1]}]}";
       });
     },
     every_object, false},
    {"dynamic", "root objects with a box collider and a rigidbody, 1.5 m apart",
     [](int n) {
       return objects_level(n, [n](int i) {
         return "{\"name\": \"crate_" + std::to_string(i) + "\", \"position\": " + grid_position(i, n) +
                ", \"components\": [{\"type\": \"box_collider\"}, {\"type\": \"rigidbody\", \"mass\": 2}]}";
       });
     },
     every_object, true},
    {"tree", "groups of 100 objects 11 levels deep",
     [](int n) { return objects_level(n / 100, [](int g) { return tree_group(g); }); }, no_boxes, false},
    {"linked", "root objects each naming the next one by its path (\"@crate_7\")",
     [](int n) {
       return objects_level(n, [n](int i) {
         return "{\"name\": \"crate_" + std::to_string(i) + "\", \"position\": " + grid_position(i, n) +
                ", \"components\": [{\"type\": \"destory_simple\", \"current_health\": 100, \"fire_on_object\": \"@crate_" +
                std::to_string((i + 1) % n) + "\"}]}";
       });
     },
     no_boxes, false},
    {"wide", "one root object whose children each name the next child by a relative path (\"@../part_7\")",
     [](int n) {
       std::string parts;
       for (int i = 0; i + 1 < n; ++i)
         parts += std::string(i ? ", " : "") + "{\"name\": \"part_" + std::to_string(i) +
                  "\", \"components\": [{\"type\": \"destory_simple\", \"current_health\": 100, "
                  "\"fire_on_object\": \"@../part_" + std::to_string((i + 1) % (n - 1)) + "\"}]}";
       return "{\"objects\": [{\"name\": \"hall\", \"children\": [" + parts + "]}]}\n";
     },
     no_boxes, false},
    {"copies", "copies of a two-object template (a breakable box and its hidden pieces, linked by a reference)",
     [](int n) {
       const std::string crate =
           "\"crate\": {\"components\": [{\"type\": \"box_collider\"}, {\"type\": \"destory_simple\", "
           "\"current_health\": 100, \"To_drop\": [\"@./pieces\"]}], \"children\": [{\"name\": \"pieces\", "
           "\"active\": false}]}";
       const int copies = n / 2 - 1;  // the template's own two objects count too
       return objects_level(
           copies,
           [copies](int i) {
             return "{\"template\": \"crate\", \"name\": \"crate_" + std::to_string(i) + "\", \"position\": " +
                    grid_position(i, copies) + "}";
           },
           crate);
     },
     [](int n) { return n / 2 - 1; }, false},
};

enum part { bare_parse, check, build, nav, first_frame, teardown, unstarted_teardown, bare_add_step, bare_remove, part_count };
const char* const part_names[part_count] = {"json_parse", "check",    "build",   "nav",           "first_frame",
                                            "teardown",   "unstarted_teardown", "bullet_add_step", "bullet_remove"};
constexpr int our_first = check, our_last = unstarted_teardown;  // the parts of ours

/// The width of a part's column in the printed table.
int width(const char* part) { return std::max(12, static_cast<int>(std::strlen(part))); }

double since(clock_type::time_point t0) { return std::chrono::duration<double>(clock_type::now() - t0).count(); }

/// The bare Bullet baseline: `count` unit boxes on the level's grid (static, or dynamic of 2 kg) put
/// into a world and stepped once, as the first frame does; then removed first to last and freed,
/// as the teardown does. Seconds of each into `add_step` and `remove`.
void bare_bullet(int count, bool dynamic, double& add_step, double& remove) {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher(&config);
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &config);
  world.setGravity(btVector3(0, -9.81f, 0));
  btBoxShape box(btVector3(0.5f, 0.5f, 0.5f));
  btVector3 inertia(0, 0, 0);
  const float mass = dynamic ? 2.0f : 0.0f;
  if (dynamic) box.calculateLocalInertia(mass, inertia);
  int side = 1;
  while (side * side < count) ++side;
  std::vector<std::unique_ptr<btRigidBody>> bodies;
  bodies.reserve(static_cast<std::size_t>(count));
  auto t0 = clock_type::now();
  for (int i = 0; i < count; ++i) {
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, &box, inertia);
    info.m_startWorldTransform.setOrigin(
        btVector3(static_cast<float>((i % side) * 1.5 - side * 0.75), 0.5f, static_cast<float>((i / side) * 1.5 - side * 0.75)));
    bodies.push_back(std::make_unique<btRigidBody>(info));
    world.addRigidBody(bodies.back().get());
  }
  world.stepSimulation(0.02f, 0, 0.02f);
  add_step = since(t0);
  t0 = clock_type::now();
  for (auto& b : bodies) {
    world.removeRigidBody(b.get());
    b.reset();
  }
  remove = since(t0);
}

/// One run of every part for the level of `n` objects in `file` (its text in `text`); each part's
/// seconds go into `best` where they are fewer. False when the level did not load.
bool measure(const fs::path& file, const std::string& text, const shape& sh, int n, double (&best)[part_count]) {
  const auto& reg = game::full_registry();
  double s[part_count] = {};
  auto t0 = clock_type::now();
  auto doc = nlohmann::json::parse(text, nullptr, true, true);
  s[bare_parse] = since(t0);
  if (doc.is_discarded()) return false;

  t0 = clock_type::now();
  auto checked = engine::check_level(reg, file);
  s[check] = since(t0);
  if (!checked.ok) {
    for (auto& f : checked.faults) std::fprintf(stderr, "%s\n", f.located_text().c_str());
    return false;
  }

  engine::nav_detail::forget_built_meshes();  // every try builds its nav mesh, as a first load does
  auto w = std::make_unique<engine::world>(reg, 1);
  w->set_log_sink([](engine::log_level, std::string_view) {});
  t0 = clock_type::now();
  auto loaded = engine::load_level(*w, file);
  const double load = since(t0);
  if (!loaded.ok) return false;
  s[nav] = w->nav().build_seconds();
  s[build] = load - s[nav];

  t0 = clock_type::now();
  w->frame(w->time().fixed_delta_time());
  s[first_frame] = since(t0);

  t0 = clock_type::now();
  w.reset();
  s[teardown] = since(t0);

  // A world destroyed before its first frame (`sandbox run --frames 0`): every component still
  // waits for its start.
  w = std::make_unique<engine::world>(reg, 1);
  w->set_log_sink([](engine::log_level, std::string_view) {});
  if (!engine::load_level(*w, file).ok) return false;
  t0 = clock_type::now();
  w.reset();
  s[unstarted_teardown] = since(t0);
  if (const int boxes = sh.boxes(n)) bare_bullet(boxes, sh.dynamic, s[bare_add_step], s[bare_remove]);
  for (int p = 0; p < part_count; ++p) best[p] = std::min(best[p], s[p]);
  return true;
}

/// Shapes named on the command line, or all; arguments starting with "--" (Google Benchmark's
/// flags, which bench/run passes to every bench) are ignored.
bool chosen(const shape& sh, int argc, char** argv) {
  bool any = false;
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]).rfind("--", 0) == 0) continue;
    any = true;
    if (argv[i] == std::string(sh.name)) return true;
  }
  return !any;
}

void scaling_figures(int argc, char** argv) {
  const fs::path dir = fs::temp_directory_path() / ("sandbox_load_scaling_" + std::to_string(getpid()));
  fs::create_directories(dir);
  double worst_growth = 0, worst_doubling = 0;
  std::string worst_name;
  std::printf("us per object (best of %d, of %d up to 2,500 objects), and growth 1,000 -> 10,000 (linear: 10x)\n",
              tries, 2 * tries);
  std::printf("%-8s %6s", "shape", "N");
  for (const char* p : part_names) std::printf(" %*s", width(p), p);
  std::printf("\n");
  for (const auto& sh : shapes) {
    if (!chosen(sh, argc, argv)) continue;
    double per_object[size_count][part_count] = {};
    double secs[size_count][part_count] = {}, warm_up[part_count] = {};
    std::vector<fs::path> files;
    std::vector<std::string> texts;
    for (int n : sizes) {
      files.push_back(dir / (std::string(sh.name) + "_" + std::to_string(n) + ".json"));
      texts.push_back(sh.level(n));
      std::ofstream(files.back(), std::ios::binary) << texts.back();
    }
    for (auto& row : secs) std::fill(std::begin(row), std::end(row), 1e300);
    // The sizes take turns, so that a busy spell of the machine slows them alike, not one size;
    // the small ones, a few milliseconds each, get twice the tries. A warm-up first (caches, the
    // allocator's pools).
    bool ok = measure(files[0], texts[0], sh, sizes[0], warm_up);
    for (int t = 0; t < 2 * tries && ok; ++t)
      for (int k = 0; k < size_count && ok; ++k) {
        if (t >= tries && sizes[k] > 2500) continue;
        ok = measure(files[static_cast<std::size_t>(k)], texts[static_cast<std::size_t>(k)], sh, sizes[k], secs[k]);
        if (!ok) std::fprintf(stderr, "load_scaling_bench: the %s level of %d objects did not load\n", sh.name, sizes[k]);
      }
    for (auto& f : files) fs::remove(f);
    if (!ok) continue;
    for (int k = 0; k < size_count; ++k) {
      std::printf("%-8s %6d", sh.name, sizes[k]);
      for (int p = 0; p < part_count; ++p) {
        per_object[k][p] = secs[k][p] * 1e6 / sizes[k];
        if (p >= bare_add_step && !sh.boxes(sizes[k])) std::printf(" %*s", width(part_names[p]), "-");
        else std::printf(" %*.3f", width(part_names[p]), per_object[k][p]);
      }
      std::printf("\n");
    }
    // Growth over the whole range, and over the last doubling (linear: 2x), which the caches
    // colour less: a level of 1,000 objects fits in them, one of 5,000 no longer does.
    for (int from : {0, size_count - 2}) {
      std::printf("%-8s %6s", sh.name, from == 0 ? "growth" : "x2");
      for (int p = 0; p < part_count; ++p) {
        if (p >= bare_add_step && !sh.boxes(sizes[0])) std::printf(" %*s", width(part_names[p]), "-");
        else std::printf(" %*.2fx", width(part_names[p]) - 1, secs[size_count - 1][p] / secs[from][p]);
      }
      std::printf("\n");
    }
    const std::string n = std::string("load_") + sh.name;
    double whole = 0;
    for (int p = our_first; p <= teardown; ++p) whole += secs[size_count - 1][p];
    bench::figure(n + "_10000_us_per_object", whole * 1e6 / sizes[size_count - 1], "us");
    for (int p = our_first; p <= our_last; ++p) {
      // A part that takes next to nothing (the nav mesh of a level with no colliders) has no growth to speak of.
      if (secs[size_count - 1][p] < 1e-3) continue;
      const double growth = secs[size_count - 1][p] / secs[0][p];
      bench::figure(n + "_" + part_names[p] + "_growth", growth, "x");
      if (growth > worst_growth) worst_growth = growth, worst_name = n + "_" + part_names[p];
      worst_doubling = std::max(worst_doubling, secs[size_count - 1][p] / secs[size_count - 2][p]);
    }
    if (sh.boxes(sizes[size_count - 1]) > 0) {
      const double* ten = secs[size_count - 1];
      bench::figure(n + "_first_frame_vs_bullet", ten[first_frame] / ten[bare_add_step], "x");
      bench::figure(n + "_teardown_vs_bullet", ten[teardown] / ten[bare_remove], "x");
      bench::figure(n + "_bullet_add_step_growth", ten[bare_add_step] / secs[0][bare_add_step], "x");
      bench::figure(n + "_bullet_remove_growth", ten[bare_remove] / secs[0][bare_remove], "x");
    }
    if (sh.name == std::string("empty"))
      bench::figure("load_check_vs_json_parse_10000", secs[size_count - 1][check] / secs[size_count - 1][bare_parse], "x");
  }
  fs::remove_all(dir);
  if (!worst_name.empty()) {
    std::printf("the most growth: %s\n", worst_name.c_str());
    bench::figure("load_scaling_worst_growth", worst_growth, "x");
    bench::figure("load_scaling_worst_doubling", worst_doubling, "x");
  }
}

}  // namespace

// No Google Benchmark cases: each figure is a whole load. `load_scaling_bench [SHAPE...]` measures
// only the shapes named (empty, static, dynamic, tree, copies).
int main(int argc, char** argv) {
  scaling_figures(argc, argv);
  for (const auto& [name, value] : bench::figures()) std::printf("%s: %s\n", name.c_str(), value.c_str());
  return 0;
}
