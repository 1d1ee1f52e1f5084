/*
 * Checks the melee weapons in two halves: when a swing switches its hit collider on and off, and
 * what a contact does to the object it meets. The swing tests hold fire on a rig and sample the
 * collider's active state frame by frame. The contact tests skip the physics step and hand made-up
 * collisions straight to the crowbar and flame handlers, so each result follows from the other
 * object's tag and components.
 */
#include <gtest/gtest.h>

#include "game/weapons/special/contact_tables.h"
#include "game/weapons/special/melee.h"
#include "game/world/destory_simple.h"
#include "game/world/destroy_object.h"
#include "game/world/petrol_can.h"
#include "weapons/special_fixture.h"

namespace {

using engine::vec3;
using special_testing::rig;
using special_testing::zone;

/// A contact of `by` (a collider's component) with `other` at `point`.
void touch(engine::component& by, engine::game_object& other, vec3 point) {
  // Collider and body are the same object here, so a handler finds the same tag and components
  // through either. A component that is not a crowbar_hit must be a flame_script, as the reference
  // cast throws std::bad_cast for anything else.
  engine::collision c;
  c.object = &other;
  c.body_object = &other;
  c.contacts.push_back({point, {0, 1, 0}, 0});
  if (auto* m = dynamic_cast<game::crowbar_hit*>(&by)) m->on_collision_enter(c);
  else dynamic_cast<game::flame_script&>(by).on_collision_enter(c);
}

TEST(Melee, HoldingFireSwingsAgainTheFrameAfterEachHitWindowAndRunningRefusesASwing) {
  rig r;
  auto& a = r.weapon<game::axe>("axe");
  auto& hitter = r.w.create_object("hit_collider", &r.player);
  // Created objects start active, so the collider is switched off first; otherwise the first
  // sample could be mistaken for an open hit window.
  hitter.set_active(false);
  a.hit_collider = &hitter;
  r.controller.running = true;
  r.input.fire = true;
  r.frames(10);
  EXPECT_FALSE(a.in_shoot) << "no swing starts while running";
  EXPECT_EQ(r.state("axe"), 2);
  r.controller.running = false;
  // Axe: one frame, 0.1 s, then the collider is on for 0.576975 s.
  std::vector<bool> on;
  // 120 frames are 2 s. A swing takes about 0.117 s of lead and 0.577 s of open window, roughly
  // 0.7 s together, which leaves room for more than the two rises required below.
  for (int i = 0; i < 120; ++i) {
    r.frames(1);
    on.push_back(hitter.active_self());
  }
  int rises = 0;
  for (std::size_t i = 1; i < on.size(); ++i) rises += on[i] && !on[i - 1];
  EXPECT_GE(rises, 2) << "swings follow one another while fire is held";
  // Samples are taken after a frame, so index 6 means 7 frames, or 0.117 s. If the collider never
  // came on, the index would be 120 and the check below would fail.
  std::size_t first_on = std::find(on.begin(), on.end(), true) - on.begin();
  EXPECT_NEAR(static_cast<float>(first_on + 1) / 60, 1 / 60.0f + 0.1f, 2 / 60.0f);
  r.input.fire = false;
  // One second outlasts a whole swing, so one begun just before the release has ended too.
  r.run(1.0f);
  EXPECT_FALSE(a.in_shoot);
  EXPECT_FALSE(hitter.active_self());
  EXPECT_EQ(r.state("axe"), 0);
}

TEST(Melee, CrowbarSwingOpensItsWindowRightAfterTheSoundForHalfASecond) {
  rig r;
  auto& c = r.weapon<game::crossbar>("crowbar");
  auto& hitter = r.w.create_object("hit_collider", &r.player);
  hitter.set_active(false);
  c.hit_collider = &hitter;
  r.input.fire = true;
  r.frames(1);
  EXPECT_FALSE(hitter.active_self());
  r.frames(1);
  EXPECT_TRUE(hitter.active_self());
  EXPECT_EQ(r.state("crowbar"), 3);
  // Releasing fire keeps a second swing from reopening the window before the last check. The
  // window must close between 0.45 s and 0.55 s after the frame that showed it open.
  r.input.fire = false;
  r.run(0.45f);
  EXPECT_TRUE(hitter.active_self());
  r.run(0.1f);
  EXPECT_FALSE(hitter.active_self());
}

TEST(CrowbarHit, ContactTableByTag) {
  rig r;
  // The pool has to exist before the first frame, in which the hit component looks it up.
  world_testing::make_pool(r.w);
  auto& h = r.w.create_object("hit_collider");
  auto& hit = h.add_component<game::crowbar_hit>();
  hit.dmg = 50;
  r.frames(1);  // finds the pool

  auto& head = r.w.create_object("head");
  head.set_tag("body");
  auto& head_zone = head.add_component<zone>();
  head_zone.head = true;
  auto& body = r.w.create_object("torso");
  body.set_tag("body");
  auto& body_zone = body.add_component<zone>();
  touch(hit, head, {});
  touch(hit, body, {});
  EXPECT_EQ(head_zone.taken, std::vector<int>{200}) << "four times on a head zone, which doubles it again";
  EXPECT_EQ(body_zone.taken, std::vector<int>{50});

  // Counted afresh because the two body contacts may already have produced effects; the wall must
  // add none.
  const std::size_t effects = world_testing::effects(r.t).size();
  auto& wall = r.w.create_object("wall");
  touch(hit, wall, {});
  EXPECT_EQ(world_testing::effects(r.t).size(), effects) << "untagged: no effect";

  auto& floor = r.w.create_object("floor");
  floor.set_tag("dirt");
  touch(hit, floor, {});
  EXPECT_EQ(world_testing::effects(r.t).back().first, "wood_particles") << "dirt shows wood splinters";

  auto& can = r.w.create_object("can");
  can.set_tag("petrol");
  can.transform().set_position({0, 0, 1});
  can.add_component<game::petrol_can>().Straight_start = true;  // stays in the level
  auto& rb = can.add_component<engine::rigidbody>();
  rb.use_gravity = false;
  // The contact lies at z = 0.5 and the can at z = 1, so a push away from it is along +z. Gravity
  // is off to leave the push alone on the body.
  touch(hit, can, {0, 0, 0.5f});
  r.frames(2);
  EXPECT_GT(rb.velocity().z, 0.1f) << "set off and pushed away from the contact";
  // One event for each touch: head, torso, wall, floor and can, including the untagged wall.
  EXPECT_EQ(r.t.events("contact").size(), 5u);
}

TEST(FlameScript, ContactTable) {
  rig r;
  auto flame = [&](int dmg) -> game::flame_script& {
    auto& f = r.w.create_object("flame");
    f.set_tag("fireball");
    f.add_component<engine::rigidbody>().use_gravity = false;
    auto& s = f.add_component<game::flame_script>();
    s.dmg = dmg;
    return s;
  };
  auto& zone_object = r.w.create_object("torso");
  zone_object.set_tag("body");
  auto& z = zone_object.add_component<zone>();
  auto& f1 = flame(50);
  touch(f1, zone_object, {});
  EXPECT_EQ(z.burns, 1);
  EXPECT_EQ(z.taken, std::vector<int>{100}) << "a fixed 100 whatever the flame's dmg";
  EXPECT_TRUE(f1.get_component<engine::rigidbody>()->is_kinematic) << "it sticks where it touched";

  auto& crate = r.w.create_object("crate");
  crate.set_tag("wood");
  auto& prop = crate.add_component<game::destory_simple>();
  prop.current_health = 300;
  auto& f2 = flame(50);
  touch(f2, crate, {});
  EXPECT_EQ(prop.current_health, 250);
  EXPECT_TRUE(prop.already_fire);
  EXPECT_TRUE(f2.object().destroy_pending());

  auto& door = r.w.create_object("door");
  door.set_tag("wood_door");
  auto& d = door.add_component<game::destroy_object>();
  d.strenght = 500;
  d.is_door = true;
  d.break_able = true;
  // The door loses a fixed 300 per flame, as the flames carry a dmg of only 1.
  touch(flame(1), door, {});
  EXPECT_EQ(d.strenght, 200);
  touch(flame(1), door, {});
  EXPECT_EQ(d.strenght, -100) << "500 - 300 - 300 breaks on the second flame";

  auto& f3 = flame(1);
  touch(f3, f1.object(), {});
  EXPECT_FALSE(f3.get_component<engine::rigidbody>()->is_kinematic) << "flames pass over each other";
}

}  // namespace
