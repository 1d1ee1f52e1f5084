#include <gtest/gtest.h>

#include <vector>

#include "support/test_world.h"

namespace {

struct counter : engine::component {
  int updates = 0, fixed = 0;
  std::vector<double> resumed_at;  // the frame time of every resumption
  void update() override { ++updates; }
  void fixed_update() override { ++fixed; }
  engine::routine tick() {
    for (;;) {
      co_await engine::wait_seconds(0.1f);
      resumed_at.push_back(world().time().frame_time());
    }
  }
};

// One second at 60 frames a second: 60 updates, 50 fixed steps of 0.02 s, and a routine waiting
// 0.1 s at a time resumes ten times, each in the first frame at or past the end of its wait.
TEST(Smoke, FrameRunsHooksAndRoutines) {
  testing_support::test_world t;
  auto& o = t.w.create_object("thing");
  auto& c = o.add_component<counter>();
  c.start_routine(c.tick());
  t.run(1.0f);
  EXPECT_EQ(c.updates, 60);
  EXPECT_EQ(c.fixed, 50);
  ASSERT_EQ(c.resumed_at.size(), 10u);
  const double dt = 1.0 / 60.0;
  double waited_from = 0;
  for (double at : c.resumed_at) {
    EXPECT_GE(at, waited_from + 0.1 - 1e-5);
    EXPECT_LT(at, waited_from + 0.1 + dt - 1e-5) << "a frame later than needed";
    waited_from = at;
  }
}

}  // namespace
