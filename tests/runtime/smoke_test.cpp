/*
 * Runs one simulated second and checks that update, fixed_update and a repeating timed routine all
 * keep pace.
 */
#include <gtest/gtest.h>

#include "support/test_world.h"

namespace {

struct counter : engine::component {
  int updates = 0, fixed = 0, resumed = 0;
  void update() override { ++updates; }
  void fixed_update() override { ++fixed; }
  engine::routine tick() {
    for (;;) {
      co_await engine::wait_seconds(0.1f);
      ++resumed;
    }
  }
};

TEST(Smoke, FrameRunsHooksAndRoutines) {
  testing_support::test_world t;
  auto& o = t.w.create_object("thing");
  auto& c = o.add_component<counter>();
  c.start_routine(c.tick());
  t.run(1.0f);
  EXPECT_EQ(c.updates, 60);
  EXPECT_EQ(c.fixed, 50);
  // The next wait begins at the resume, so 0.1 s fits ten times at best; nine leaves room for
  // rounding.
  EXPECT_GE(c.resumed, 9);
}

}  // namespace
