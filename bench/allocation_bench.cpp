// Heap allocations, counted at the C allocator (bench/alloc_count: Bullet's, Detour's and the C++
// library's too), in the frames of whole levels as the program runs them: the example level from
// 10 s to 60 s (the test shooters breaking props, doors, the lever, rabbits, bodies starting and
// ending contact), after its first ten seconds have warmed it up; the same for Game-1 (its rabbits
// hunting the player who stands still, the vehicles parked).
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "app/runner.h"
#include "bench_main.h"
#include "counting_allocator.h"
#include "platform/runtime/world.h"

namespace {

constexpr float frame_dt = 1.0f / 60;

struct frame_counts {
  std::size_t worst = 0, frames_allocating = 0, frames = 0, total = 0;
  int worst_frame = -1;
};

frame_counts level_frames(const char* level, double warm_up_s, double until_s) {
  engine::world w(app::full_registry(), 1);
  w.set_log_sink([](engine::log_level, std::string_view) {});
  app::load_into(w, level);
  const int first = static_cast<int>(warm_up_s * 60), last = static_cast<int>(until_s * 60);
  for (int i = 0; i < first; ++i) w.frame(frame_dt);
  frame_counts c;
  for (int i = first; i < last; ++i) {
    const std::size_t before = bench::allocation_count();
    w.frame(frame_dt);
    const std::size_t n = bench::allocation_count() - before;
    ++c.frames;
    c.total += n;
    if (n > 0) ++c.frames_allocating;
    if (n > c.worst) c.worst = n, c.worst_frame = i;
  }
  return c;
}

}  // namespace

// No Google Benchmark cases: each figure is a count over a whole run.
int main() {
  {
    // The count must see an allocation, or every figure here would read 0 for nothing.
    // (Through a volatile pointer: the compiler may leave out an allocation it can see is freed.)
    void* (*volatile allocate)(std::size_t) = std::malloc;
    const std::size_t before = bench::allocation_count();
    void* probe = allocate(64);
    const bool counted = bench::allocation_count() - before == 1;
    std::free(probe);
    if (!counted) {
      std::fprintf(stderr, "allocation_bench: the allocation count does not move\n");
      return 1;
    }
  }
  const frame_counts e = level_frames("levels/example.json", 10, 60);
  bench::figure("example_level_frame_allocations", static_cast<double>(e.worst), "count");
  bench::figure("example_level_frames_allocating", static_cast<double>(e.frames_allocating), "count");
  bench::figure("example_level_allocations_per_frame", static_cast<double>(e.total) / static_cast<double>(e.frames),
                "count");
  std::fprintf(stderr, "example level, 10-60 s: %zu of %zu frames allocate, at most %zu (frame %d), %zu in all\n",
               e.frames_allocating, e.frames, e.worst, e.worst_frame, e.total);
  const frame_counts g = level_frames("levels/game1.json", 10, 60);
  bench::figure("game1_frame_allocations", static_cast<double>(g.worst), "count");
  bench::figure("game1_frames_allocating", static_cast<double>(g.frames_allocating), "count");
  std::fprintf(stderr, "Game-1, 10-60 s: %zu of %zu frames allocate, at most %zu (frame %d), %zu in all\n",
               g.frames_allocating, g.frames, g.worst, g.worst_frame, g.total);
  for (const auto& [name, value] : bench::figures()) std::printf("%s: %s\n", name.c_str(), value.c_str());
  return 0;
}
