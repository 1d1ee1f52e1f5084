// What a person sees happen is in the trace: pushes, components removed, the cursor.
#include <gtest/gtest.h>

#include "platform/input/input.h"
#include "platform/physics/colliders.h"
#include "platform/physics/rigidbody.h"
#include "support/test_world.h"

namespace {

using engine::force_mode;
using engine::vec3;

// A crate with gravity off, so it stays at (0, 1, 0) until a test pushes it; the tests read that
// position back as the point of a push. `rb` points into the world held by `t`, so it must not
// outlive the rig.
struct push_rig {
  testing_support::test_world t;
  engine::rigidbody* rb = nullptr;
  push_rig() {
    auto& o = t.w.create_object("crate");
    o.transform().set_position({0, 1, 0});
    o.add_component<engine::box_collider>();
    rb = &o.add_component<engine::rigidbody>();
    rb->use_gravity = false;
  }
};

TEST(TracedPush, EveryPushGivesModeForceAndPoint) {
  push_rig r;
  r.rb->add_force({0, 0, 5}, force_mode::impulse);
  r.rb->add_force_at_position({1, 0, 0}, {0, 2, 0}, force_mode::velocity_change);
  r.rb->add_explosion_force(100, {0, 1, -2}, 4);
  // The blast is 20 away with a radius of 4. Of the five calls, this one and the zero force leave
  // no event, hence the 3 below.
  r.rb->add_explosion_force(100, {0, 1, -20}, 4);  // out of reach: no push
  r.rb->add_force({0, 0, 0}, force_mode::impulse);  // nothing
  auto ev = r.t.events("push");
  ASSERT_EQ(ev.size(), 3u);
  EXPECT_EQ(ev[0]["object"], "crate");
  EXPECT_EQ(ev[0]["mode"], "impulse");
  EXPECT_EQ(ev[0]["force"], nlohmann::json::parse("[0,0,5]"));
  EXPECT_EQ(ev[0]["point"], nlohmann::json::parse("[0,1,0]"));  // the centre of mass
  EXPECT_EQ(ev[1]["mode"], "velocity_change");
  EXPECT_EQ(ev[1]["point"], nlohmann::json::parse("[0,2,0]"));
  EXPECT_EQ(ev[2]["mode"], "force");
  EXPECT_EQ(ev[2]["force"], nlohmann::json::parse("[0,0,50]"));  // 100 * (1 - 2/4), away from the centre
  EXPECT_EQ(ev[2]["centre"], nlohmann::json::parse("[0,1,-2]"));
  EXPECT_EQ(ev[2]["strength"], 100);
  EXPECT_EQ(ev[2]["radius"], 4);

  r.rb->is_kinematic = true;  // a kinematic body takes no push
  r.rb->add_force({0, 0, 5}, force_mode::impulse);
  // events() parses the whole trace since the world was made, so the count stays at 3 when nothing
  // new is told.
  EXPECT_EQ(r.t.events("push").size(), 3u);
}

TEST(TracedPush, ASteadyForceIsToldWhenItStartsAndWhenItChanges) {
  push_rig r;
  struct lifter : engine::component {
    engine::rigidbody* rb = nullptr;
    vec3 f{0, 0.1f, 0};
    void fixed_update() override {
      // A zero `f` skips the call altogether, so the pause below is a step in which add_force is
      // not called.
      if (f.sqr_magnitude() > 0) rb->add_force(f);
    }
  };
  auto& l = r.t.w.find("crate")->add_component<lifter>();
  l.rb = r.rb;
  r.t.frames(20, 0.02f);
  // The lifter pushes in every fixed step, yet only the first push of an unchanged force is
  // written.
  EXPECT_EQ(r.t.events("push").size(), 1u);
  l.f = {0, 0.2f, 0};
  r.t.frames(20, 0.02f);
  EXPECT_EQ(r.t.events("push").size(), 2u);
  l.f = vec3::zero();  // a pause of a step, then the same force again: told again
  r.t.frames(1, 0.02f);
  l.f = {0, 0.2f, 0};
  r.t.frames(5, 0.02f);
  EXPECT_EQ(r.t.events("push").size(), 3u);
}

TEST(TracedRemove, AComponentRemovedIsNamedByItsTypeAnObjectDestroyedIsNot) {
  testing_support::test_world t;
  auto& door = t.w.create_object("door");
  auto& box = door.add_component<engine::box_collider>();
  t.frames(1);
  // The removal waits for the end of the frame, so `box` must not be used after the next one.
  t.w.destroy(box);
  EXPECT_TRUE(t.events("remove").empty()) << "removed at the end of the frame";
  t.frames(1);
  auto ev = t.events("remove");
  ASSERT_EQ(ev.size(), 1u);
  EXPECT_EQ(ev[0]["object"], "door");
  EXPECT_EQ(ev[0]["component"], "box_collider");
  // The door gets a new collider so that it has a component to lose when it is destroyed. The
  // "remove" count must still stay at 1, with the loss told by "destroy" alone.
  door.add_component<engine::box_collider>();
  t.w.destroy(door);
  t.frames(1);
  EXPECT_EQ(t.events("remove").size(), 1u);
  EXPECT_EQ(t.events("destroy").size(), 1u);
}

TEST(TracedCursor, HideShowLockAndFreeAreToldOnceEach) {
  testing_support::test_world t;
  auto& in = t.w.input();
  in.set_cursor_visible(false);
  in.set_cursor_visible(false);  // no change
  in.set_cursor_locked(true);
  in.set_cursor_locked(true);
  in.set_cursor_locked(false);
  in.set_cursor_visible(true);
  // No frame has run, so the setters themselves must write the events: six calls, of which two
  // change nothing.
  auto ev = t.events("cursor");
  ASSERT_EQ(ev.size(), 4u);
  std::vector<std::string> actions;
  for (auto& e : ev) actions.push_back(e["action"]);
  EXPECT_EQ(actions, (std::vector<std::string>{"hide", "lock", "free", "show"}));
  // An event carries the whole cursor state, not only what changed: the lock reports the cursor
  // hidden two calls earlier.
  EXPECT_EQ(ev[1]["visible"], false);
  EXPECT_EQ(ev[1]["locked"], true);
  EXPECT_EQ(ev[1]["object"], "");
}

}  // namespace
