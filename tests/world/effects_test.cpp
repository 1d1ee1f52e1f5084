/*
 * Checks that pooled effects are served in cursor order, which surfaces accept blood decals, and
 * when timed objects disappear. Every test builds a fresh world, so no cursor or clock carries
 * over. Pool requests act at once and are read back from the trace, which has to be cleared before
 * a request whose events are counted alone. Timers need frames to pass, because their delay begins
 * in the first frame they run.
 */
#include <gtest/gtest.h>

#include "game/world/blood_effects.h"
#include "game/world/recyle_inst.h"
#include "game/world/timer_destroy.h"
#include "world/world_fixture.h"

namespace {

using engine::vec3;
using world_testing::make_pool;

struct cursor_case {
  const char* name;
  int size;
  // One-based: cursor n points at element n - 1.
  int start_cursor;
  std::vector<std::vector<int>> played;  // elements played by each request, in order
  int cursor_after;
};

// googletest finds this by argument-dependent lookup and prints the case name instead of the raw
// bytes.
void PrintTo(const cursor_case& c, std::ostream* os) { *os << c.name; }

class PoolCursor : public ::testing::TestWithParam<cursor_case> {};

TEST_P(PoolCursor, ServesElementsAndEndsOnCursor) {
  const auto& c = GetParam();
  testing_support::test_world t;
  auto& pool = make_pool(t.w, c.size);
  pool.metall_particles_count = c.start_cursor;
  for (std::size_t req = 0; req < c.played.size(); ++req) {
    t.lines.clear();
    // x differs per request, so an element left over from an earlier one cannot pass the position
    // check.
    const vec3 at{float(req), 1, 2};
    pool.metall_particle_new(at, vec3{0, 0, -1});
    auto ev = t.events("effect");
    ASSERT_EQ(ev.size(), c.played[req].size()) << "request " << req;
    for (std::size_t k = 0; k < ev.size(); ++k) {
      EXPECT_EQ(ev[k]["pool"], "metall_particles");
      EXPECT_EQ(ev[k]["object"], "rycle/metall_" + std::to_string(c.played[req][k])) << "request " << req;
      auto* el = pool.metall_particles[static_cast<std::size_t>(c.played[req][k])].get();
      EXPECT_EQ(el->transform().position(), at);
      EXPECT_TRUE(el->get_component<engine::particle_system>()->is_playing());
    }
  }
  EXPECT_EQ(pool.metall_particles_count, c.cursor_after);
}

// Cursor c serves element c - 1 and moves on by one. At one below the size, the last element is
// served in the same request and the cursor returns to 1. So "two" plays 0 and 1 together each
// time, while "two_from_2" begins with element 1 alone.
INSTANTIATE_TEST_SUITE_P(
    Cases, PoolCursor,
    ::testing::Values(
        // Four elements from cursor 1: 0, 1, then 2 and 3 together, then 0 again.
        cursor_case{"four", 4, 1, {{0}, {1}, {2, 3}, {0}}, 2},
        cursor_case{"four_from_3", 4, 3, {{2, 3}, {0}}, 2},
        cursor_case{"four_from_4", 4, 4, {{3}, {0}}, 2},
        cursor_case{"one", 1, 1, {{0}, {0}, {0}}, 1},
        cursor_case{"two", 2, 1, {{0, 1}, {0, 1}}, 1},
        cursor_case{"two_from_2", 2, 2, {{1}, {0, 1}}, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Pool, EveryRequestServesItsOwnPoolFacingAlongTheVector) {
  testing_support::test_world t;
  auto& pool = make_pool(t.w, 3);
  using fn = void (game::recyle_inst::*)(vec3, vec3);
  const std::vector<std::pair<fn, std::string>> requests = {
      {&game::recyle_inst::stone_particle_new, "stone_particles"},
      {&game::recyle_inst::dirt_particle_new, "dirt_particles"},
      {&game::recyle_inst::wood_particle_new, "wood_particles"},
      {&game::recyle_inst::metall_particle_new, "metall_particles"},
      {&game::recyle_inst::glass_particle_new, "glass_particles"},
      {&game::recyle_inst::blood_particle_new, "blood_particle"},
      {&game::recyle_inst::blood_decal_new, "blood_decals"},
  };
  // Length 5, so the unit direction is (0.6, 0, 0.8); a vector that is not normalised must still
  // turn the element correctly.
  const vec3 facing{3, 0, 4};
  for (auto& [f, name] : requests) {
    t.lines.clear();
    (pool.*f)(vec3{1, 2, 3}, facing);
    auto ev = t.events("effect");
    ASSERT_EQ(ev.size(), 1u) << name;
    EXPECT_EQ(ev[0]["pool"], name);
    auto* el = t.w.find_path(ev[0]["object"].get<std::string>());
    ASSERT_NE(el, nullptr);
    auto fwd = el->transform().forward();
    EXPECT_NEAR(fwd.x, 0.6f, 1e-4f) << name;
    EXPECT_NEAR(fwd.z, 0.8f, 1e-4f) << name;
    // Particle elements replay their sound; decals are only placed.
    EXPECT_EQ(t.events("sound").size(), name == "blood_decals" ? 0u : 1u) << name;
  }
  EXPECT_EQ(pool.blood__particle_count, 2);
}

TEST(Pool, EmptyPoolAndCursorOutOfRangeAreHarmless) {
  testing_support::test_world t;
  auto& o = t.w.create_object("rycle");
  auto& pool = o.add_component<game::recyle_inst>();
  pool.stone_particle_new({}, {0, 0, 1});  // no elements: nothing
  EXPECT_TRUE(t.events("effect").empty());
  pool.stone_particles.emplace_back(&world_testing::effect_element(t.w, "s0", &o));
  pool.stone_particles.emplace_back(&world_testing::effect_element(t.w, "s1", &o));
  pool.stone_particles_count = 7;  // set by code outside 1..L: restarts at 1
  pool.stone_particle_new({}, {0, 0, 1});
  // Restarted at 1 with two elements, one request serves both and wraps, hence two events and a
  // cursor of 1 again.
  EXPECT_EQ(t.events("effect").size(), 2u);
  EXPECT_EQ(pool.stone_particles_count, 1);
}

TEST(BloodDecals, OnlyTaggedWorldSurfacesTakeThem) {
  testing_support::test_world t;
  struct row { const char* tag; bool decal; };
  for (auto r : {row{"stone", true}, row{"dirt", true}, row{"wood", true}, row{"metall", true},
                 row{"wood_door", true}, row{"Untagged", false}, row{"body", false}, row{"Player", false},
                 row{"blood", false}, row{"8x8", false}}) {
    auto& o = t.w.create_object(std::string("surface_") + r.tag);
    // These objects get no components here, so the answer has to come from the tag.
    o.set_tag(r.tag);
    EXPECT_EQ(game::blood_floor_particle::takes_decals(o), r.decal) << r.tag;
  }
}

// ---- timer_destroy ---------------------------------------------------------------------------

struct timer_case {
  int ticks;
  // Started at 0.1 s, 150 ticks give one whole second and fall due at 1.1 s, in frame 11, so the
  // object outlives 9 more frames. -1 marks a delay that comes to zero or less, where the object
  // is gone within its first frame.
  int frames_alive;  // frames of 0.1 s after the one it starts in, during which it still exists
};

TEST(TimerDestroy, WholeSecondsOfHundredths) {
  for (auto c : {timer_case{150, 9}, timer_case{200, 19}, timer_case{250, 19}, timer_case{99, -1},
                 timer_case{0, -1}, timer_case{-300, -1}}) {
    testing_support::test_world t;
    auto& o = t.w.create_object("casing");
    auto& other = t.w.create_object("other");
    auto& td = o.add_component<game::timer_destroy>();
    td.ticks = c.ticks;
    td.multipy_timer = true;
    td.to_destory.emplace_back(&other);
    // Refs turn false once their object is destroyed; o and other would dangle at that point.
    engine::object_ref ro(&o), rother(&other);
    t.frames(1, 0.1f);  // starts here
    if (c.frames_alive < 0) {
      EXPECT_FALSE(ro) << c.ticks << ": removed at the end of its first frame";
      EXPECT_FALSE(rother) << c.ticks;
      continue;
    }
    t.frames(c.frames_alive, 0.1f);
    EXPECT_TRUE(ro) << c.ticks;
    EXPECT_TRUE(rother) << c.ticks;
    t.frames(1, 0.1f);
    EXPECT_FALSE(ro) << c.ticks;
    EXPECT_FALSE(rother) << c.ticks;
  }
}

TEST(TimerDestroy, TicksSetOnAFreshCopyBeforeItStarts) {
  testing_support::test_world t;
  auto& tpl = t.w.create_template("ball");
  tpl.add_component<game::timer_destroy>().ticks = 1000;
  auto& copy = t.w.instantiate(tpl, {}, {});
  // The copy has not started yet, so 200 replaces the template's 1000: 2 s instead of 10.
  copy.get_component<game::timer_destroy>()->ticks = 200;
  engine::object_ref r(&copy);
  t.frames(20, 0.1f);  // starts at 0.1 s: still there at 2.0 s
  EXPECT_TRUE(r);
  t.frames(1, 0.1f);
  EXPECT_FALSE(r);
  EXPECT_EQ(game::timer_destroy::delay_seconds(150), 1);
  EXPECT_EQ(game::timer_destroy::delay_seconds(99), 0);
}

}  // namespace
