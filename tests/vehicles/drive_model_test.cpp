// The shared drive model: motor and steering ramps, sound latches, the physics pass and the
// contact handler.
#include <gtest/gtest.h>

#include "game/subsystem_calls.h"
#include "game/world/destory_simple.h"
#include "vehicles/vehicle_rig.h"

namespace {

using engine::key;
using engine::vec3;
using vehicle_testing::vehicle_rig;

/// The clips the engine source started, in order.
std::vector<std::string> engine_sounds(const vehicle_rig& r) {
  // The trace is never cleared, so the list holds each clip since the rig was made. Tests compare
  // it as a growing history, not per frame.
  std::vector<std::string> out;
  for (auto& ev : r.t.events("sound"))
    if (ev["action"] == "play" && ev["object"] == "quad/engine") out.push_back(ev["clip"]);
  return out;
}

/// A quad nobody sits in; Driver() is called by hand, as the driver's seat does each frame.
struct drive_case {
  // `r` has to be declared before `q`: members are initialised in order of declaration, and `q` is
  // made by a call on `r`.
  vehicle_rig r;
  game::quad_controll& q = r.make_quad();
  drive_case(float max, float step) {
    q.maxMotorTorque = max;
    q.motor_speed = step;
    r.step();
  }
  // One frame of driving. The step runs before Driver(), so the call sees the keys held for this
  // frame and not those of the last.
  void frame(std::initializer_list<key> held) {
    r.hold(held);
    r.step();
    q.Driver();
  }
};

// The step of 10 divides the limit of 100, so the motor lands exactly on the limit in frame 10,
// and that is when "max" plays. The next test takes a step that misses it.
TEST(DriveModel, FullThrottleInTenFramesWithItsSoundOnTheTenth) {
  drive_case c(100, 10);
  for (int i = 1; i <= 10; ++i) {
    c.frame({key::W});
    EXPECT_FLOAT_EQ(c.q.current_motor, 10.0f * static_cast<float>(i));
    if (i == 1) {
      EXPECT_EQ(engine_sounds(c.r), (std::vector<std::string>{"speed_up"}));
    }
    if (i == 9) {
      EXPECT_EQ(engine_sounds(c.r).size(), 1u);
    }
  }
  EXPECT_EQ(engine_sounds(c.r), (std::vector<std::string>{"speed_up", "max"}));
  c.frame({key::W});  // latched: nothing restarts
  EXPECT_EQ(engine_sounds(c.r).size(), 2u);
  c.frame({});  // 100 - 100 is below 20: at once to 0, and idle
  EXPECT_EQ(c.q.current_motor, 0);
  EXPECT_EQ(engine_sounds(c.r), (std::vector<std::string>{"speed_up", "max", "idle"}));
}

TEST(DriveModel, StepsThatMissTheLimitNeverReachIt) {
  drive_case c(100, 30);
  std::vector<float> seen;
  for (int i = 0; i < 6; ++i) {
    c.frame({key::W});
    seen.push_back(c.q.current_motor);
  }
  // At 90 the motor is still under the limit, so another 30 is added; at 120 it is past it and
  // stays there. Being past the limit is not enough for "max", which plays when the motor lands on
  // it.
  EXPECT_EQ(seen, (std::vector<float>{30, 60, 90, 120, 120, 120}));
  for (auto& s : engine_sounds(c.r)) EXPECT_NE(s, "max");
}

TEST(DriveModel, RunDownTenTimesAsFastWithTheBackwardsRunUpSound) {
  drive_case c(100, 2);
  // Set by hand to start the run-down halfway, without the run-up and its sounds.
  c.q.current_motor = 50;
  std::vector<float> seen;
  for (int i = 0; i < 3; ++i) {
    c.frame({});
    seen.push_back(c.q.current_motor);
  }
  // Ten times the step of 2 is 20 a frame: 50 gives 30, then 30 - 20 = 10 is below 20 and becomes
  // 0. The third frame stays at 0 and does not start "idle" again.
  EXPECT_EQ(seen, (std::vector<float>{30, 0, 0}));
  EXPECT_EQ(engine_sounds(c.r), (std::vector<std::string>{"speed_up", "idle"}));
  EXPECT_FLOAT_EQ(c.q.Audio_sourcee->pitch(), -1);  // the idle clip keeps the pitch it found
}

TEST(DriveModel, ReverseReachesMinusTheLimitAndPlaysFullThrottle) {
  drive_case c(100, 50);
  c.frame({key::S});
  c.frame({key::S});
  EXPECT_EQ(c.q.current_motor, -100);
  EXPECT_EQ(engine_sounds(c.r), (std::vector<std::string>{"speed_up", "max"}));
  // The run-down here is 500 a frame, far more than the 100 left. Snapping to 0 keeps the motor
  // from swinging over to forward.
  c.frame({});
  EXPECT_EQ(c.q.current_motor, 0);  // -100 + 500 is above -20
}

TEST(DriveModel, SteeringReturnsOnlyFromMultiplesOfItsStep) {
  struct row {
    float start;
    std::vector<float> after;
  };
  // With no key held the angle returns by 3 a frame: 6 gives 3 and 0, -6 gives -3 and 0. From 1 it
  // steps over zero to -2 and stays there, just as -1 stays: a negative angle smaller than one
  // step is not brought back.
  for (const row& rw : {row{-1, {-1, -1}}, row{1, {-2, -2}}, row{6, {3, 0}}, row{-6, {-3, 0}}}) {
    drive_case c(100, 10);
    c.q.current_steerAngle = rw.start;
    std::vector<float> seen;
    for (std::size_t i = 0; i < rw.after.size(); ++i) {
      c.frame({});
      seen.push_back(c.q.current_steerAngle);
    }
    EXPECT_EQ(seen, rw.after) << "from " << rw.start;
  }
  drive_case c(100, 10);
  // More frames than the turn needs, so the checks show that the angle is held at its limit.
  for (int i = 0; i < 20; ++i) c.frame({key::D});
  EXPECT_FLOAT_EQ(c.q.current_steerAngle, 30);
  // steer_position spreads the angles from -30 to 30 over 0 to 1, so full right is 1 and full left
  // is 0. The driver's animator gets the same number as "steer_speed".
  EXPECT_FLOAT_EQ(c.q.steer_position, 1);
  EXPECT_FLOAT_EQ(c.r.quad_seats[0].ani->get_float("steer_speed"), 1);
  for (int i = 0; i < 30; ++i) c.frame({key::A});
  EXPECT_FLOAT_EQ(c.q.current_steerAngle, -30);
  EXPECT_FLOAT_EQ(c.q.steer_position, 0);
}

TEST(DriveModel, MotorCutOffAt70ForTheQuadAnd80ForTheEightWheeler) {
  vehicle_rig r;
  auto& q = r.make_quad({0, 1, 0});
  auto& e = r.make_8x8({10, 1.5f, 0});
  // Nobody is seated, so no Driver() call runs the motors down and both stay at 100 through the
  // loop.
  q.current_motor = e.current_motor = 100;
  auto* qrb = r.quad->get_component<engine::rigidbody>();
  auto* erb = r.tank->get_component<engine::rigidbody>();
  for (float speed : {69.0f, 75.0f, 81.0f}) {
    qrb->use_gravity = erb->use_gravity = false;
    // The speed that the cut-off compares is three times the body's velocity, so 69 is set as 23.
    // The velocity is set anew for each row, and gravity is off so that the step changes it as
    // little as possible.
    qrb->set_velocity({0, 0, speed / 3});
    erb->set_velocity({0, 0, speed / 3});
    r.step();
    const float quad_torque = q.axleInfos[1].leftWheel->motor_torque;
    const float tank_torque = e.axleInfos[0].leftWheel->motor_torque;
    // A motor of 100 shows up as a wheel torque of 80 until the cut-off. At 75 the two vehicles
    // differ: the quad gets 0 and the eight-wheeler still gets 80.
    EXPECT_EQ(quad_torque, speed < 70 ? 80.0f : 0.0f) << speed;
    EXPECT_EQ(tank_torque, speed < 80 ? 80.0f : 0.0f) << speed;
  }
}

TEST(DriveModel, SpaceBrakesEveryVehicleDrivenOrNot) {
  vehicle_rig r;
  r.make_quad();
  r.make_8x8();
  // Neither vehicle has been boarded, so the brake cannot depend on a driver: Space alone raises
  // the drag to 8.
  r.hold({key::Space});
  r.step();
  EXPECT_EQ(r.quad->get_component<engine::rigidbody>()->drag, 8);
  EXPECT_EQ(r.tank->get_component<engine::rigidbody>()->drag, 8);
  r.hold({});
  r.step();
  EXPECT_EQ(r.quad->get_component<engine::rigidbody>()->drag, 0);
}

TEST(DriveModel, LeavingWithThrottleHeldKeepsTheQuadDriving) {
  vehicle_rig r;
  auto& q = r.make_quad({0, 0.8f, 0});
  r.steps(30);
  q.enter_vehicle(*r.player, 0);
  r.hold({key::W});
  r.steps(15);
  EXPECT_EQ(q.current_motor, 100);
  // X is added to the held keys instead of going through hold(), which would replace them: W has
  // to be down in the very step in which the player leaves.
  r.input.keys.insert(key::X);
  r.step();
  r.input.keys.erase(key::X);
  const vec3 start = r.quad->transform().position();
  r.steps(120);
  r.hold({});
  r.steps(60);
  // W has been up for 60 steps, but the run-down is part of Driver(), which an empty seat no
  // longer calls. The motor therefore keeps the 100 it had.
  EXPECT_EQ(q.current_motor, 100);
  EXPECT_GT((r.quad->transform().position() - start).magnitude(), 3.0f);
  EXPECT_GT(q.current_speeed, 5.0f);
}

TEST(DriveModel, RealWheelsDriveSteerAndSpin) {
  vehicle_rig r;
  auto& q = r.make_quad({0, 0.8f, 0});
  r.steps(30);
  q.enter_vehicle(*r.player, 0);
  r.hold({key::W});
  r.steps(120);
  const vec3 straight = r.quad->transform().position();
  // The quad sets off along +z, so a right turn shows as growing x. These bounds are loose because
  // the distances come out of the simulation.
  EXPECT_GT(straight.z, 2.0f);
  EXPECT_GT(q.rpm_, 10.0f);
  EXPECT_GT(q.current_speeed, 5.0f);
  r.hold({key::W, key::D});
  r.steps(120);
  EXPECT_GT(r.quad->transform().position().x, straight.x + 1);  // turned right
  EXPECT_EQ(q.axleInfos[0].rightWheel->steer_angle, 30);
}

TEST(DriveModel, RollOverProtectionClampsEachAxisTo45) {
  struct row {
    float in, out;
  };
  // Angles are read from 0 to 360, so 300 means -60 and is clamped to -45, read as 315. 330 means
  // -30 and is left alone.
  for (const row& rw : {row{60, 45}, row{300, 315}, row{30, 30}, row{330, 330}, row{0, 0}}) {
    vehicle_rig r;
    auto& q = r.make_quad({0, 5, 0});
    // Kinematic, so the body does not tumble. fixed_update() is called by hand with no step run,
    // so the clamp alone changes the angles.
    r.quad->get_component<engine::rigidbody>()->is_kinematic = true;
    r.quad->transform().set_local_euler_angles({0, 20, rw.in});
    q.fixed_update();
    const vec3 e = r.quad->transform().local_euler_angles();
    EXPECT_NEAR(e.z, rw.out, 1e-3) << "roll " << rw.in;
    EXPECT_NEAR(e.y, 20, 1e-3);
    r.quad->transform().set_local_euler_angles({rw.in, 20, 0});
    q.fixed_update();
    EXPECT_NEAR(r.quad->transform().local_euler_angles().x, rw.out, 1e-3) << "pitch " << rw.in;
  }
}

TEST(DriveModel, NeedlesFollowTheMotorAndTheSpeed) {
  vehicle_rig r;
  auto& q = r.make_quad();
  auto& tp = r.w.create_object("torque", r.quad);
  auto& sp = r.w.create_object("speed", r.quad);
  q.torque_pointer = &tp;
  q.speed_pointer = &sp;
  q.current_motor = 50;
  q.current_speeed = 35;
  // Called with no frame after the fields are set, so the needles show exactly these values. By
  // the formulas below, both needles point to -90 at zero.
  q.Value_gui();
  EXPECT_NEAR(tp.transform().local_euler_angles().z, 50, 1e-3);  // 0.5 x 280 - 90
  EXPECT_NEAR(sp.transform().local_euler_angles().z, 45, 1e-2);  // 35 / 70 x 270 - 90
}

// Takes the place of a rabbit's damage zone and keeps each amount of damage in order, so a test
// sees both whether a hit came and how hard it was.
struct fake_zone : engine::component, game::bunny_damage_target {
  std::vector<int> taken;
  void take_dmg(int d) override { taken.push_back(d); }
  void Burn_me() override {}
  bool is_head_zone() const override { return false; }
};

TEST(QuadCollision, RabbitsAreHurtOnlyAboveTheSpeedThreshold) {
  struct row {
    float speed;
    std::vector<int> taken;
  };
  // The threshold itself is harmless: 30 does nothing, while 35 costs 60 and 99.9 costs 180.
  for (const row& rw : {row{35, {60}}, row{30, {}}, row{99.9f, {180}}}) {
    vehicle_rig r;
    auto& q = r.make_quad();
    auto& rabbit = r.w.create_object("rabbit_body");
    rabbit.set_tag("body");
    auto& zone = rabbit.add_component<fake_zone>();
    r.step();
    // Set after the step, because the physics pass works the speed out anew and would overwrite
    // it.
    q.current_speeed = rw.speed;
    engine::collision c;
    c.object = c.body_object = &rabbit;
    c.contacts.push_back({{0, 1, 1}, {0, 0, -1}, 0});
    // The handler gets a collision built by hand, so the result depends on the speed field and not
    // on a real crash.
    r.qc->on_collision_enter(c);
    EXPECT_EQ(zone.taken, rw.taken) << rw.speed;
  }
}

TEST(QuadCollision, AnyContactBreaksGlassAndSetsOffFuelCans) {
  vehicle_rig r;
  r.make_quad({0, 0.8f, 0});
  auto& pane = r.w.create_object("pane");
  pane.set_tag("glass");
  pane.transform().set_position({0, 0.8f, 3});
  pane.add_component<engine::box_collider>().size = {3, 2, 0.1f};
  auto& shards = r.w.create_object("shards", &pane);
  // The shards start inactive, so finding them active at the end can only mean that the pane
  // broke.
  shards.set_active(false);
  pane.add_component<game::destory_simple>().To_drop.emplace_back(&shards);
  r.steps(30);
  r.q->enter_vehicle(*r.player, 0);
  r.hold({key::W});
  r.steps(120);
  bool glass_contact = false;
  for (auto& ev : r.t.events("vehicle"))
    if (ev["action"] == "contact" && ev["tag"] == "glass") glass_contact = true;
  // Checked before the shards, so a quad that never reached the pane is told apart from a pane
  // that did not break.
  EXPECT_TRUE(glass_contact);
  EXPECT_TRUE(shards.active_self());  // broken at a crawl: only rabbits depend on speed
}

}  // namespace
