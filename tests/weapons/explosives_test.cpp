/*
 * Checks what explosions reach and when throwables go off. The first tests call area_blast
 * directly on objects listed in the registry and compare each projectile's radii with the damage,
 * breakage and push that result. The others run whole behaviours through the fixture's world: a
 * contact grenade in flight, remote and timed charges, and a hand grenade thrown by holding fire.
 * Objects are removed some time after being marked for destruction, so tests look at
 * destroy_pending or the event log within the same frame.
 */
#include <gtest/gtest.h>

#include "game/world/area_blast.h"
#include "game/weapons/special/projectiles.h"
#include "game/weapons/special/throwers.h"
#include "game/world/destory_simple.h"
#include "game/world/destroy_object.h"
#include "weapons/special_fixture.h"

namespace {

using engine::vec3;
using special_testing::rig;

// One row of the table. Distances are measured from the bomb at the origin, with the door along x
// and the head along z, so the two radii are tested independently in one blast.
struct radius_case {
  const char* projectile;
  game::blast_radii radii;
  float door_distance;
  bool door_hit;
  float head_distance;
  bool head_hit;
};

// TEST_P needs a fixture class that carries the parameter type; the class adds nothing else.
class BlastRadii : public testing::TestWithParam<radius_case> {};

// Every test is strictly less-than: a target exactly at the radius is out of reach.
TEST_P(BlastRadii, ReachStrictlyInsideEachRadius) {
  const auto& c = GetParam();
  rig r;
  auto& door = r.w.create_object("door");
  door.transform().set_position({c.door_distance, 0, 0});
  auto& d = door.add_component<game::destroy_object>();
  // Strength far above the damage, so the door survives and the loss can be read exactly: 1000 -
  // 40 = 960 when hit.
  d.strenght = 1000;
  door.add_component<engine::rigidbody>();
  r.registry.objs_2.emplace_back(&door);
  auto& head = r.head_at({0, 0, c.head_distance});
  auto& bomb = r.w.create_object("bomb");
  auto& charge = bomb.add_component<game::blast_set_itself>();
  // The blast is called directly, so neither a timer nor a contact is involved and the radii
  // argument alone decides the reach.
  game::area_blast(charge, 40, {}, &r.registry_object, c.radii);
  EXPECT_EQ(d.strenght, c.door_hit ? 960 : 1000);
  EXPECT_EQ(head.taken, c.head_hit ? std::vector<int>{40} : std::vector<int>{});
  EXPECT_TRUE(bomb.destroy_pending());
}

// Grenade and charge come in pairs, one just inside the radius and one exactly on it. The row at
// 4.0 gives different answers for door and head, which shows that each kind of target has its own
// radius.
INSTANTIATE_TEST_SUITE_P(
    Rows, BlastRadii,
    testing::Values(radius_case{"grenade 2.9", game::blast_rows::grenade_itself, 2.9f, true, 2.9f, true},
                    radius_case{"grenade 3.0", game::blast_rows::grenade_itself, 3.0f, false, 3.0f, false},
                    radius_case{"charge 4.9", game::blast_rows::blast_set_itself, 4.9f, true, 4.9f, true},
                    radius_case{"charge 5.0", game::blast_rows::blast_set_itself, 5.0f, false, 5.0f, false},
                    radius_case{"rocket at 4", game::blast_rows::rocket_itself, 4.0f, false, 4.0f, true},
                    radius_case{"vehicle rocket", game::blast_rows::rocket_script, 5.9f, true, 7.9f, true}),
    [](const auto& info) {
      std::string n = info.param.projectile;
      // Test names may hold just letters, digits and underscores, so "grenade 2.9" becomes
      // "grenade_2_9". Two rows must not end up with the same name.
      for (auto& ch : n)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return n;
    });

TEST(AreaBlast, BreaksPropsThrowsBareWoodSetsOffCansAndReportsWhatItReached) {
  rig r;
  auto& bare = r.w.create_object("plank");  // wooden, but no destory_simple and no body
  bare.set_tag("wood");                       // the registry lists every "wood" object at start
  bare.transform().set_position({2, 0, 0});
  auto& crate = r.w.create_object("crate");
  crate.transform().set_position({0, 0, 2});
  // Health far beyond the damage of 50, so breaking the crate can't be explained by subtraction.
  crate.add_component<game::destory_simple>().current_health = 10000;
  r.registry.objs_5.emplace_back(&crate);
  auto& far = r.w.create_object("far_crate");
  far.transform().set_position({0, 0, 9});
  far.add_component<game::destory_simple>().current_health = 10000;
  r.registry.objs_5.emplace_back(&far);
  auto& gone = r.w.create_object("gone");
  r.registry.objs_5.emplace_back(&gone);
  r.w.destroy(gone);
  r.frames(1);  // `gone` is removed: its entry stays and is skipped

  auto& fx = r.w.create_template("boom");
  auto& bomb = r.w.create_object("bomb");
  auto& g = bomb.add_component<game::grenade_itself>();
  g.dmg = 50;
  g.explosion = &fx;
  g.active_OBJS = &r.registry_object;
  auto got = game::area_blast(g, g.dmg, g.explosion, g.active_OBJS, game::blast_rows::grenade_itself);
  // The plank and the crate, both 2 away and inside the prop radius of 3. The crate at 9 and the
  // removed object are not counted.
  EXPECT_EQ(got.props, 2);
  ASSERT_NE(bare.get_component<engine::rigidbody>(), nullptr) << "a bare wooden prop gains a body";
  EXPECT_TRUE(crate.destroy_pending()) << "in reach, a prop breaks whatever its health";
  EXPECT_FALSE(far.destroy_pending());
  // The new body needs physics steps before it has a speed to read. The plank lies at +x, so away
  // from the blast means a positive x velocity.
  r.frames(2);
  EXPECT_GT(bare.get_component<engine::rigidbody>()->velocity().x, 0.5f) << "thrown away from the blast";
  auto blasts = r.t.events("blast");
  ASSERT_EQ(blasts.size(), 1u);
  EXPECT_EQ(blasts[0]["props"], 2);
  EXPECT_EQ(blasts[0]["r_prop"], 3.0);
  EXPECT_EQ(r.t.events("spawn").size(), 1u) << "one copy of the explosion";
}

TEST(ContactGrenade, UntaggedOverlapsKeepItFlyingOnAStraightPathAfterItsLift) {
  rig r;
  auto& o = r.w.create_object("g");
  auto& g = o.add_component<game::grenade_itself>();
  g.speed = 10;
  g.fall_rotation = 0;
  r.frames(1);
  EXPECT_NEAR(o.transform().forward().y, std::sin(2 * 3.14159265f / 180), 1e-4) << "the nose lifted 2 degrees";
  auto& wall = r.w.create_object("volume");
  auto& trigger = wall.add_component<engine::box_collider>();
  // Contact is reported by hand, so the test decides when it happens and what tag the other object
  // has at that moment.
  g.on_trigger_stay(trigger);
  EXPECT_FALSE(o.destroy_pending()) << "untagged: nothing happens";
  const vec3 before = o.transform().forward();
  r.frames(30);
  EXPECT_NEAR(engine::dot(before, o.transform().forward()), 1, 1e-5) << "no droop with fall_rotation 0";
  // 31 frames at 1/60 s and speed 10 give about 5.17. The 2 degree lift shortens the forward part
  // by less than 0.01, well within the tolerance.
  EXPECT_NEAR(o.transform().position().z, 10 * 31 / 60.0f, 0.1f);
  wall.set_tag("dirt");
  g.on_trigger_stay(trigger);
  // No frame passes between the two calls, so the grenade still exists for the second report.
  g.on_trigger_stay(trigger);
  EXPECT_EQ(r.t.events("blast").size(), 2u) << "every qualifying report until removal blows again";
}

TEST(RemoteCharge, AimSetsOffEveryThrownChargeInThrowOrderInOneFrame) {
  rig r;
  auto& tpl = r.projectile_template<game::blast_set_itself>("charge");
  auto& s = r.weapon<game::blast_set>("blast_set");
  s.blast_package = &tpl;
  s.magazine_current = 3;
  auto& mesh = r.w.create_object("mesh", &r.player);
  s.blast_set_mesh = &mesh;
  for (int i = 0; i < 3; ++i) {
    // Fire is held for half a second and then released for two frames, so three charges from three
    // rounds show that holding does not throw more than one.
    r.input.fire = true;
    r.run(0.5f);
    r.input.fire = false;
    r.frames(2);
  }
  ASSERT_EQ(s.Throwed_blast_sets.size(), 3u) << "one charge per press";
  EXPECT_EQ(s.magazine_current, 0);
  EXPECT_FALSE(mesh.active_self()) << "the hand is empty after the last";
  // The names are noted before the blast, while the charges still exist, and later matched against
  // the order of the blast events.
  std::vector<std::string> order;
  for (auto& c : s.Throwed_blast_sets) order.push_back(c.get()->path());
  r.input.aim = true;
  r.frames(1);
  auto blasts = r.t.events("blast");
  ASSERT_EQ(blasts.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(blasts[i]["object"], order[i]);
    EXPECT_EQ(blasts[i]["frame"], blasts[0]["frame"]);
  }
  // Aim is left held on purpose, to show that further frames do not set the same charges off
  // again.
  r.frames(3);
  EXPECT_EQ(r.t.events("blast").size(), 3u) << "held aim: each charge goes off once";
}

TEST(RemoteCharge, TimedChargeGoesOffThreeSecondsAfterItStarts) {
  rig r;
  auto& o = r.w.create_object("charge");
  o.add_component<game::blast_set_itself>().timer = true;
  // The two runs fall on either side of the 3 s delay: nothing at 2.95 s, one blast by 3.05 s.
  r.run(2.95f);
  EXPECT_TRUE(r.t.events("blast").empty());
  r.run(0.1f);
  EXPECT_EQ(r.t.events("blast").size(), 1u);
}

TEST(HandGrenade, TheLastThrowEmptiesTheHandAndFurtherPressesDoNothing) {
  rig r;
  auto& tpl = r.projectile_template<game::blast_set_itself>("frag");
  auto& g = r.weapon<game::grenade>("grenade");
  g.grenade_to_throw = &tpl;
  g.magazine_current = 1;
  auto& mesh = r.w.create_object("in_hand", &r.player);
  auto& renderer = mesh.add_component<engine::mesh_renderer>();
  g.grenade_mesh = &mesh;
  // Fire is not released for the rest of the test, so the single spawn also shows that a held
  // button throws nothing once the magazine is at 0.
  r.input.fire = true;
  r.frames(1);
  EXPECT_EQ(r.state("grenade"), 3);
  r.run(0.6f);
  EXPECT_EQ(g.magazine_current, 0);
  // The hand is emptied by switching off the renderer, so the check is on the renderer and not on
  // whether the object is active.
  EXPECT_FALSE(renderer.enabled());
  EXPECT_EQ(r.t.events("spawn").size(), 1u);
  // Long enough for the throw to finish, after which in_shoot must be clear and the mesh must not
  // come back.
  r.run(2.0f);
  EXPECT_FALSE(renderer.enabled()) << "no grenade left to show";
  EXPECT_EQ(r.t.events("spawn").size(), 1u);
  EXPECT_FALSE(g.in_shoot);
}

}  // namespace
