// Heap allocations of warmed-up frames, counted at the C allocator (bench/alloc_count), so that
// Bullet's and the C++ library's count as well as ours. A count, not a timing: it is the same on
// every run. Sanitizer builds replace malloc themselves and skip these.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/runner.h"
#include "game/enemies/killer_bunny.h"
#include "game/world/shoot_handle.h"
#include "game/world/test_shooter.h"
#include "platform/physics/colliders.h"
#include "platform/physics/rigidbody.h"
#include "platform/runtime/world.h"

#if SANDBOX_ALLOC_COUNT
#include "alloc_count/alloc_count.h"
#endif

namespace {

constexpr float frame_dt = 1.0f / 60;

/// Allocations of each of `n` frames, `before` running first in each frame's count.
template <class F>
std::vector<std::uint64_t> frame_allocations([[maybe_unused]] engine::world& w, [[maybe_unused]] int n,
                                             [[maybe_unused]] F before) {
  std::vector<std::uint64_t> out;
#if SANDBOX_ALLOC_COUNT
  for (int i = 0; i < n; ++i) {
    const auto start = alloc_count::count();
    before(i);
    w.frame(frame_dt);
    out.push_back(alloc_count::count() - start);
  }
#endif
  return out;
}

std::string nonzero(const std::vector<std::uint64_t>& v) {
  std::string s;
  for (std::size_t i = 0; i < v.size(); ++i)
    if (v[i]) s += " frame " + std::to_string(i) + ": " + std::to_string(v[i]) + ";";
  return s;
}

TEST(Allocations, SteadyPhysicsFrameAllocatesNothing) {
#if !SANDBOX_ALLOC_COUNT
  GTEST_SKIP() << "allocations are counted only outside sanitizer builds";
#endif
  engine::world w(app::full_registry(), 1);
  auto& floor = w.create_object("floor");
  floor.add_component<engine::box_collider>().size = {100, 1, 100};
  floor.transform().set_position({0, -0.5f, 0});
  std::vector<engine::rigidbody*> hoppers;
  for (int i = 0; i < 60; ++i) {
    auto& box = w.create_object("box");
    box.transform().set_position({static_cast<float>(i % 10) * 2 - 10, 0.5f + static_cast<float>(i / 10) * 1.5f, 0});
    box.add_component<engine::box_collider>();
    auto& rb = box.add_component<engine::rigidbody>();
    if (i % 10 == 0) hoppers.push_back(&rb);  // leave the pile and land again: contacts start and end
  }
  auto hop = [&](int frame) {
    if (frame % 60 == 0)
      for (auto* rb : hoppers) rb->add_force({0, 6, 0}, engine::force_mode::velocity_change);
  };
  frame_allocations(w, 240, hop);  // warm-up: the pools and lists reach their size
  const auto counts = frame_allocations(w, 240, hop);
  EXPECT_EQ(nonzero(counts), "");
}

// A frame that removes objects nobody refers to builds no text and allocates nothing: the paths
// kept for stale-reference messages are made only where a reference outlives its target.
TEST(Allocations, RemovingUnreferencedObjectsAllocatesNothing) {
#if !SANDBOX_ALLOC_COUNT
  GTEST_SKIP() << "allocations are counted only outside sanitizer builds";
#endif
  engine::world w(app::full_registry(), 1);
  auto& floor = w.create_object("floor_with_a_long_name");
  floor.add_component<engine::box_collider>().size = {100, 1, 100};
  floor.transform().set_position({0, -0.5f, 0});
  auto& shelf = w.create_object("shelf_of_crates_to_clear");
  std::vector<engine::game_object*> crates;
  for (int i = 0; i < 120; ++i) {
    auto& box = w.create_object("crate_number_" + std::to_string(1000 + i), &shelf);
    box.transform().set_position({static_cast<float>(i % 12) * 2 - 12, 0.5f, static_cast<float>(i / 12) * 2});
    box.add_component<engine::box_collider>();
    box.add_component<engine::rigidbody>();
    crates.push_back(&box);
  }
  std::size_t next = 0;
  // Settle, with a first removal: the pools and lists reach their size.
  frame_allocations(w, 120, [&](int i) {
    if (i == 60) w.destroy(*crates[next++]);
  });
  const auto counts = frame_allocations(w, 60, [&](int) { w.destroy(*crates[next++]); });
  EXPECT_EQ(nonzero(counts), "");
  EXPECT_EQ(shelf.children().size(), crates.size() - 61);
}

TEST(Allocations, WarmedUpShotPassAllocatesNothing) {
#if !SANDBOX_ALLOC_COUNT
  GTEST_SKIP() << "allocations are counted only outside sanitizer builds";
#endif
  engine::world w(app::full_registry(), 7);
  w.set_log_sink([](engine::log_level, std::string_view) {});
  app::load_into(w, "levels/example.json");
  for (auto* s : w.find("test_shooters")->get_components_in_children<game::test_shooter>()) s->set_enabled(false);
  // Rabbits that walk into the fan die there (a death allocates: a ragdoll, a removal timer); the
  // pass is measured on what stays.
  for (auto* root : w.roots())
    for (auto* r : root->get_components_in_children<game::killer_bunny>()) r->object().set_active(false);
  auto* queue = w.find("shoot_handle")->get_component<game::shoot_handle>();
  ASSERT_TRUE(queue);
  engine::random_source rnd(11);
  std::vector<std::pair<engine::vec3, engine::vec3>> shots;
  for (int i = 0; i < 200; ++i)
    shots.push_back({{0, 1.6f, 0}, engine::quat::euler(rnd.range(-5.0f, 25.0f), rnd.range(-40.0f, 40.0f), 0) *
                                       engine::vec3::forward()});
  auto fire = [&] {
    for (auto& [p, d] : shots) queue->register_shoot(p, d, 20);
  };
  for (int i = 0; i < 120; ++i) {  // what breaks has broken; the queue and pools have their size
    fire();
    w.frame(frame_dt);
  }
  std::vector<std::uint64_t> counts;
#if SANDBOX_ALLOC_COUNT
  for (int i = 0; i < 30; ++i) {
    const auto start = alloc_count::count();
    fire();
    queue->update();  // the pass: ray casts, tag dispatch, pooled effects, damage, pushes
    counts.push_back(alloc_count::count() - start);
    w.frame(frame_dt);
  }
#endif
  EXPECT_EQ(nonzero(counts), "");
}

}  // namespace
