/*
 * Drives a hinged door, a lever with its double door, and a petrol can, and checks their motors,
 * sounds, volume ramps and fire balls. Direct calls such as door_execute, Input and explosion_on
 * take effect at once, while start-up actions, ramps and removals need frames to pass. The lever
 * reaches its door by way of the door's object. Ramps are routines, so the world's live routine
 * count tells whether one is still running. The scene structs own their world, and their raw
 * pointers last no longer than the objects in it.
 */
#include <gtest/gtest.h>

#include "game/world/door.h"
#include "game/world/petrol_can.h"
#include "game/world/physics_api.h"
#include "game/world/timer_destroy.h"
#include "world/world_fixture.h"

namespace {

using engine::vec3;
using world_testing::clip;
using world_testing::tex;

TEST(Door, TwoExecutesOpenThenCloseEachWithTheSwingSound) {
  for (bool conversely : {false, true}) {
    testing_support::test_world t;
    auto& o = t.w.create_object("door");
    o.set_tag("wood_door");
    o.add_component<engine::rigidbody>();
    auto& hinge = o.add_component<engine::hinge_joint>();
    hinge.use_motor = true;
    // Velocity 0 and force 5 are there to be overwritten, while free_spin true has to survive,
    // which shows that the door keeps the motor settings it does not set itself.
    hinge.set_motor({0, 5, true});
    auto& d = o.add_component<game::door>();
    d.Motor_door = &hinge;
    d.Door_move_sound = clip("door_swing");
    d.conversely = conversely;
    // conversely mirrors the swing: opening drives at -120 instead of 120, closing at 120.
    const float sign = conversely ? -1.0f : 1.0f;

    d.door_execute();
    EXPECT_TRUE(d.is_open);
    EXPECT_EQ(hinge.motor().target_velocity, sign * 120);
    EXPECT_EQ(hinge.motor().force, 120);
    EXPECT_TRUE(hinge.motor().free_spin) << "other motor settings are kept";
    d.door_execute();
    EXPECT_FALSE(d.is_open);
    EXPECT_EQ(hinge.motor().target_velocity, -sign * 120);
    EXPECT_EQ(hinge.motor().force, 120);
    auto sounds = t.events("sound");
    ASSERT_EQ(sounds.size(), 2u);
    for (auto& s : sounds) EXPECT_EQ(s["clip"], "door_swing");
  }
}

struct double_door {
  testing_support::test_world t;
  engine::hinge_joint* right = nullptr;
  engine::hinge_joint* left = nullptr;
  engine::audio_source* source = nullptr;
  game::automatic_door* door = nullptr;
  game::lever* lever = nullptr;
  engine::mesh_renderer* lever_renderer = nullptr;

  double_door() {
    auto& o = t.w.create_object("double_door");
    auto& r = t.w.create_object("right", &o);
    r.add_component<engine::rigidbody>();
    right = &r.add_component<engine::hinge_joint>();
    auto& l = t.w.create_object("left", &o);
    l.add_component<engine::rigidbody>();
    left = &l.add_component<engine::hinge_joint>();
    // Sets free_spin on the right hinge so a test can see it outlast the door's motor changes.
    right->set_motor({0, 0, true});
    source = &o.add_component<engine::audio_source>();
    source->clip = clip("door_motor", 3);
    source->loop = true;
    door = &o.add_component<game::automatic_door>();
    door->Motor_right = right;
    door->Motor_left = left;
    door->source = source;
    auto& lo = t.w.create_object("lever");
    lo.set_tag("lever");
    lever = &lo.add_component<game::lever>();
    auto& mesh = t.w.create_object("mesh", &lo);
    lever_renderer = &mesh.add_component<engine::mesh_renderer>();
    lever->lever_mesh = &mesh;
    // Takes the object that carries the automatic_door, not the component.
    lever->controlleed_door = &o;
    lever->emission_on = tex("lever_on");
    lever->emission_off = tex("lever_off");
    lever->click = clip("click");
  }
};

TEST(AutomaticDoor, OpensAtStartAndRampsTheVolumeInNineSteps) {
  double_door s;
  s.t.frames(1, 0.05f);  // start: Door_open
  EXPECT_EQ(s.right->motor().target_velocity, 70);
  EXPECT_EQ(s.right->motor().force, 300);
  EXPECT_TRUE(s.right->motor().free_spin);
  EXPECT_EQ(s.left->motor().target_velocity, 70);
  EXPECT_EQ(s.left->motor().force, 300);
  EXPECT_FLOAT_EQ(s.source->pitch(), 1.1f);
  EXPECT_EQ(s.source->volume(), 0);
  std::vector<float> volumes;
  for (int i = 0; i < 24; ++i) {  // 1.2 s in steps of 0.05 s
    s.t.frames(1, 0.05f);
    volumes.push_back(s.source->volume());
  }
  // The ninth raise comes at 0.95 s, inside the 1.25 s reached here, and 9 * 0.03 is 0.27.
  EXPECT_NEAR(volumes.back(), 0.27f, 1e-5f);
  // Nine distinct raises of 0.03, the first 0.1 s after the start.
  int raises = 0;
  // Compares neighbouring samples, so a raise already present in volumes[0] is missed here and is
  // added separately in the final count.
  for (std::size_t i = 1; i < volumes.size(); ++i)
    if (volumes[i] > volumes[i - 1] + 1e-6f) {
      ++raises;
      EXPECT_NEAR(volumes[i] - volumes[i - 1], 0.03f, 1e-5f);
    }
  EXPECT_EQ(raises + (volumes[0] > 0 ? 1 : 0), 9);
  EXPECT_EQ(s.t.w.live_routine_count(), 0u);
}

TEST(Lever, ThrowsSwitchTheDoorAndItsEmission) {
  double_door s;
  // With the flag set, the first Input opens, even though the door has already opened itself at
  // start.
  s.lever->door_status = true;
  s.t.frames(1);
  s.t.run(1.0f);  // let the start-up ramp finish
  s.lever->Input();  // set -> cleared: opens, emission on
  EXPECT_FALSE(s.lever->door_status);
  EXPECT_TRUE(s.lever_renderer->material().keywords.count("_EmissionMap"));
  EXPECT_EQ(s.lever_renderer->material().textures.at("_EmissionMap")->name, "lever_on");
  EXPECT_EQ(s.right->motor().target_velocity, 70);
  s.lever->Input();  // clear -> set: closes, emission off
  EXPECT_TRUE(s.lever->door_status);
  EXPECT_EQ(s.lever_renderer->material().textures.at("_EmissionMap")->name, "lever_off");
  EXPECT_EQ(s.right->motor().target_velocity, -70);
  EXPECT_EQ(s.left->motor().target_velocity, -70);
  EXPECT_FLOAT_EQ(s.source->pitch(), -1.2f);
  int clicks = 0;
  for (auto& e : s.t.events("sound"))
    if (e["clip"] == "click") ++clicks;
  EXPECT_EQ(clicks, 2);
}

// A second throw while the first ramp runs resets the volume and starts a second ramp; both raise
// the volume, and the older one, ending first, stops the newer one.
TEST(AutomaticDoor, OlderRampStopsTheNewestWhenItEnds) {
  double_door s;
  s.t.frames(1, 0.05f);  // t = 0.05: start-up ramp A begins
  for (int i = 0; i < 8; ++i) s.t.frames(1, 0.05f);  // t = 0.45: A has raised 4 times
  EXPECT_NEAR(s.source->volume(), 0.12f, 1e-5f);
  s.lever->Input();  // ramp B at t = 0.45, volume back to 0
  EXPECT_EQ(s.source->volume(), 0);
  EXPECT_EQ(s.t.w.live_routine_count(), 2u);
  // A raises at 0.55 .. 0.95 (five more) and then stops B, which raised at 0.55 .. 0.85 (four)
  // and would have gone on until 1.35 on its own.
  for (int i = 0; i < 11; ++i) s.t.frames(1, 0.05f);  // t = 1.0
  EXPECT_EQ(s.t.w.live_routine_count(), 0u) << "the newest ramp was stopped by the older one";
  EXPECT_NEAR(s.source->volume(), 0.03f * (5 + 4), 1e-5f);
  // Ten more frames reach t = 1.5, past the 1.35 at which B would have made its last raise.
  for (int i = 0; i < 10; ++i) s.t.frames(1, 0.05f);
  EXPECT_NEAR(s.source->volume(), 0.03f * (5 + 4), 1e-5f) << "no raise after the stop";
}

// ---- petrol_can ----------------------------------------------------------------------------------

struct can_scene {
  testing_support::test_world t;
  // Dangles once the can is destroyed, so ask can_ref first after frames that may remove it.
  game::petrol_can* can = nullptr;
  engine::object_ref can_ref;

  explicit can_scene(int balls, bool straight = false) {
    auto& ball = t.w.create_template("fire_ball");
    ball.set_tag("fireball");
    // 1000 ticks would keep a ball for ten seconds; the copies the can makes end up with 200
    // instead.
    ball.add_component<game::timer_destroy>().ticks = 1000;
    auto& sphere = t.w.create_object("Sphere", &ball);
    sphere.add_component<engine::rigidbody>();
    sphere.add_component<engine::sphere_collider>();
    auto& bang = t.w.create_template("bang");
    bang.add_component<engine::audio_source>();
    bang.add_component<game::timer_destroy>().ticks = 300;
    auto& o = t.w.create_object("can");
    o.set_tag("petrol");
    // Away from the origin, so that balls placed without regard to the can's position would fail
    // the offset check.
    o.transform().set_position({2, 1, 3});
    can = &o.add_component<game::petrol_can>();
    can->fire_ball = &ball;
    can->Audio_on = &bang;
    can->fireball_count = balls;
    can->force = 50;
    can->explosion = clip("explosion", 2);
    can->Straight_start = straight;
    can_ref = &o;
  }
};

TEST(PetrolCan, WithoutFireBallsOnlyBangsAndGoes) {
  can_scene s(0);
  // Lets the can start before the explosion is triggered by hand.
  s.t.frames(1);
  s.can->explosion_on();
  EXPECT_TRUE(s.can->f_balls.empty());
  auto plays = s.t.events("sound");
  ASSERT_EQ(plays.size(), 1u);
  EXPECT_EQ(plays[0]["clip"], "explosion");
  EXPECT_EQ(plays[0]["volume"], 1.0) << "30 is limited to the maximum";
  // The can is removed during the frame after the call, not by explosion_on itself, so it could
  // still be read above.
  s.t.frames(1);
  EXPECT_FALSE(s.can_ref);
}

TEST(PetrolCan, SixFireBallsAboveTheCanEachGoneTwoSecondsLater) {
  can_scene s(6);
  s.t.frames(1, 0.1f);
  s.can->explosion_on();
  ASSERT_EQ(s.can->f_balls.size(), 6u);
  for (auto& b : s.can->f_balls) {
    auto p = b->transform().position() - vec3{2, 1, 3};
    EXPECT_LE(std::abs(p.x), 0.5f);
    EXPECT_LE(std::abs(p.z), 0.5f);
    EXPECT_GE(p.y, 0.3f);
    EXPECT_LE(p.y, 0.5f);
    EXPECT_EQ(b->get_component<game::timer_destroy>()->ticks, 200);
  }
  // Copied because f_balls is a member of the can and goes with it.
  const auto balls = s.can->f_balls;  // the can itself goes at the end of this frame
  // Set off at 0.1 s, the balls start in the next frame at 0.2 s; 200 ticks add 2 s, so they fall
  // due at 2.2 s, one frame after this run ends.
  s.t.frames(20, 0.1f);  // started at 0.2 s: still there at 2.1 s
  EXPECT_FALSE(s.can_ref);
  for (auto& b : balls) EXPECT_TRUE(b);
  s.t.frames(1, 0.1f);
  for (auto& b : balls) EXPECT_FALSE(b);
}

TEST(PetrolCan, StraightStartExplodesByItselfAndStays) {
  can_scene s(2, true);
  s.t.frames(1, 0.02f);  // start, delay 0.05 s running
  EXPECT_TRUE(s.can->f_balls.empty());
  // Started at 0.02 s, the delay ends at 0.07 s, and frame 4 at 0.08 s is the first to reach that.
  s.t.frames(3, 0.02f);
  EXPECT_EQ(s.can->f_balls.size(), 2u);
  // Gives a removal time to show: a can without Straight_start is gone one frame after its
  // explosion.
  s.t.frames(5, 0.02f);
  EXPECT_TRUE(s.can_ref);
  // Set off again later (a shot): twice the balls, a second bang.
  s.can->explosion_on();
  // explosion_on adds to f_balls, so the two earlier balls are still listed.
  EXPECT_EQ(s.can->f_balls.size(), 4u);
  EXPECT_EQ(s.t.events("sound").size(), 2u);
}

}  // namespace
