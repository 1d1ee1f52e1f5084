// The example level's physics corner: the floor holds the falling boxes, the motorised door turns.
#include <gtest/gtest.h>

#include "platform/level/loader.h"
#include "platform/physics/hinge_joint.h"
#include "platform/physics/rigidbody.h"
#include "support/test_world.h"

namespace {

TEST(ExampleLevelPhysics, BoxesFallAndRestAndTheDoorTurns) {
  testing_support::test_world t;
  auto r = engine::load_level(t.w, "levels/example.json");
  std::string faults;
  for (auto& f : r.faults) faults += f.text() + "\n";
  ASSERT_TRUE(r.ok) << faults;
  auto* box = t.w.find("falling_boxes/box_2");
  auto* door = t.w.find("hinged_door");
  ASSERT_TRUE(box && door);
  float start_y = box->transform().position().y;
  t.run(4.0f);
  float y = box->transform().position().y;
  EXPECT_LT(y, start_y - 3.0f);
  EXPECT_GT(y, 0.2f) << "held up by the floor or the other boxes";
  EXPECT_LT(box->get_component<engine::rigidbody>()->velocity().magnitude(), 0.2f);
  // 30 degrees per second for 4 s, the motor's own run-up aside.
  float angle = door->get_component<engine::hinge_joint>()->angle();
  EXPECT_NEAR(angle, 120.0f, 15.0f);
  EXPECT_NEAR(door->transform().position().y, 1.05f, 0.05f);
  // The trace shows the falling box's poses on the way down.
  int poses = 0;
  for (auto& e : t.events("pose")) poses += e["object"] == "falling_boxes/box_2";
  EXPECT_GE(poses, 2);
  for (auto& e : t.events("log")) ADD_FAILURE() << e.dump();
}

}  // namespace
