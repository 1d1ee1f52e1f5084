// Tiny scenes on the real physics engine: what the game relies on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/scene/registry.h"
#include "platform/media/particle_system.h"
#include "platform/physics/character_controller.h"
#include "platform/physics/colliders.h"
#include "platform/physics/hinge_joint.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/wheel_collider.h"
#include "support/test_world.h"

using namespace engine;
using testing_support::test_world;

namespace {

// At 0.02 s a frame, 50 frames make one second, so `frames(25, step)` below is half a second of
// simulation.
constexpr float step = 0.02f;  // one fixed step per frame

// `pos` is local, so with a parent it is an offset from that parent. The size goes to the collider
// and not to the transform's scale. Without a later `add_body`, on it or an ancestor, the box is
// static.
game_object& make_box(world& w, const std::string& name, vec3 pos, vec3 size, game_object* parent = nullptr) {
  auto& o = w.create_object(name, parent);
  o.transform().set_local_position(pos);
  o.add_component<box_collider>().size = size;
  return o;
}

// A centre at y = -0.5 and a height of 1 put the top face at y = 0, so a unit box at rest has its
// centre at y = 0.5.
game_object& make_floor(world& w) { return make_box(w, "floor", {0, -0.5f, 0}, {40, 1, 40}); }

rigidbody& add_body(game_object& o, float mass = 1, bool gravity = true) {
  auto& rb = o.add_component<rigidbody>();
  rb.mass = mass;
  rb.use_gravity = gravity;
  return rb;
}

/// Records the reports it is given.
struct recorder : component {
  // Reports are copied, so tests can read them after the callback has returned.
  std::vector<collision> enters;
  std::vector<std::string> triggers;  // "enter:name" / "stay:name"
  std::vector<std::string> particles;
  // Called after the report is stored, so a hook that destroys or disables other receivers does
  // not lose this one's own entry.
  std::function<void()> on_enter;
  void on_collision_enter(const collision& c) override {
    enters.push_back(c);
    if (on_enter) on_enter();
  }
  void on_trigger_enter(collider& c) override { triggers.push_back("enter:" + c.object().name()); }
  void on_trigger_stay(collider& c) override { triggers.push_back("stay:" + c.object().name()); }
  void on_particle_collision(game_object& o) override { particles.push_back(o.name()); }
};

TEST(Physics, BoxFallsAndRestsOnFloor) {
  test_world t;
  make_floor(t.w);
  auto& box = make_box(t.w, "box", {0, 3, 0}, {1, 1, 1});
  auto& rb = add_body(box);
  t.frames(10, step);
  EXPECT_LT(box.transform().position().y, 3.0f);  // falling
  t.frames(140, step);
  // Half the box's height above the floor top at y = 0.
  EXPECT_NEAR(box.transform().position().y, 0.5f, 0.05f);
  EXPECT_NEAR(rb.velocity().magnitude(), 0.0f, 0.05f);
  // A sleeping body wakes when pushed.
  t.frames(200, step);
  // A velocity change leaves mass out of it: 5 m/s over the next 5 frames (0.1 s) would carry the
  // box 0.5 without friction. The bound of 0.1 leaves room for friction with the floor.
  rb.add_force({0, 0, 5}, force_mode::velocity_change);
  t.frames(5, step);
  EXPECT_GT(box.transform().position().z, 0.1f);
}

TEST(Physics, RayLayerFilters) {
  test_world t;
  auto& near_box = make_box(t.w, "near", {0, 0, 5}, {1, 1, 1});
  make_box(t.w, "far", {0, 0, 10}, {1, 1, 1});
  auto& ignored = make_box(t.w, "ignored", {0, 0, 2}, {1, 1, 1});
  near_box.set_layer(8);
  ignored.set_layer(2);
  struct row {
    layer_filter filter;
    const char* expect;
  } rows[] = {
      {layer_filter::skip(layer_mask::of(8)), "ignored"},
      {layer_filter::skip(layer_mask{(1u << 8) | (1u << 2)}), "far"},
      {layer_filter::only(layer_mask::of(8)), "near"},
      {layer_filter::defaults(), "near"},
      {layer_filter::everything(), "ignored"},
  };
  for (auto& r : rows) {
    raycast_hit hit;
    // No frame has run since the boxes were made, so the query has to find new colliders by
    // itself. The direction has length 3 to show that it need not be a unit vector.
    ASSERT_TRUE(t.w.physics().raycast({0, 0, 0}, {0, 0, 3}, infinite_distance, r.filter, hit)) << r.expect;
    EXPECT_EQ(hit.object->name(), r.expect);
  }
  raycast_hit hit;
  ASSERT_TRUE(t.w.physics().raycast({0, 0, 0}, {0, 0, 1}, infinite_distance, layer_filter::defaults(), hit));
  // The near box is centred at z = 5 with half size 0.5, so its front face is at 4.5 and its
  // normal points back along the ray.
  EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
  EXPECT_NEAR(hit.point.z, 4.5f, 1e-3f);
  EXPECT_NEAR(hit.normal.z, -1.0f, 1e-3f);
  // Without a rigidbody above the collider, the body object is the hit object itself and the
  // rigidbody is null.
  EXPECT_EQ(hit.body_object, hit.object);
  EXPECT_EQ(hit.rigidbody, nullptr);
  // The maximum distance of 4 ends short of the face at 4.5.
  EXPECT_FALSE(t.w.physics().raycast({0, 0, 0}, {0, 0, 1}, 4.0f, layer_filter::defaults(), hit));
  auto all = t.w.physics().raycast_all({0, 0, 0}, {0, 0, 1}, infinite_distance, layer_filter::everything());
  ASSERT_EQ(all.size(), 3u);
  // The results are read as ordered by distance, so the third must be the farthest box.
  EXPECT_EQ(all[2].object->name(), "far");
  // A zero direction or a NaN origin defines no ray, and the answer is a plain miss even with
  // every layer let through.
  EXPECT_FALSE(t.w.physics().raycast({0, 0, 0}, {0, 0, 0}, 10, layer_filter::everything(), hit));
  EXPECT_FALSE(t.w.physics().raycast({NAN, 0, 0}, {0, 0, 1}, 10, layer_filter::everything(), hit));

  // Triggers are hit only while the level says so; a removed collider is not hit at all.
  auto& trig = make_box(t.w, "trigger", {0, 0, 1}, {1, 1, 1});
  // The trigger spans z = 0.5 to 1.5, in front of all the others, so it wins whenever triggers
  // count.
  trig.get_component<box_collider>()->is_trigger = true;
  t.frames(1, step);
  ASSERT_TRUE(t.w.physics().raycast({0, 0, 0}, {0, 0, 1}, 100, layer_filter::everything(), hit));
  EXPECT_EQ(hit.object->name(), "trigger");
  t.w.settings().rays_hit_triggers = false;
  ASSERT_TRUE(t.w.physics().raycast({0, 0, 0}, {0, 0, 1}, 100, layer_filter::everything(), hit));
  EXPECT_EQ(hit.object->name(), "ignored");
  // No frame runs between the deactivation and the next ray, so the collider must be out of
  // queries at once.
  ignored.set_active(false);
  ASSERT_TRUE(t.w.physics().raycast({0, 0, 0}, {0, 0, 1}, 100, layer_filter::everything(), hit));
  EXPECT_EQ(hit.object->name(), "near");
}

TEST(Physics, ChildColliderHitBodyIsTheAncestorsRigidbodyObject) {
  test_world t;
  auto& car = t.w.create_object("car");
  car.transform().set_position({0, 0, 5});
  // Gravity is off so that the frame below leaves the car at z = 5 and the distances stay exact.
  auto& rb = add_body(car, 10, false);
  // An empty object between body and collider makes the search for the rigidbody climb more than
  // one level.
  auto& mid = t.w.create_object("mid", &car);
  auto& part = make_box(t.w, "door", {0, 0, -1}, {1, 1, 1}, &mid);
  part.set_layer(3);
  t.frames(1, step);
  raycast_hit hit;
  ASSERT_TRUE(t.w.physics().raycast({0, 0, 0}, {0, 0, 1}, infinite_distance, layer_filter::defaults(), hit));
  EXPECT_EQ(hit.object, &part);
  EXPECT_EQ(hit.collider, part.get_component<box_collider>());
  EXPECT_EQ(hit.rigidbody, &rb);
  EXPECT_EQ(hit.body_object, &car);
  // The car at 5, the door's offset of -1 and its half size of 0.5 give 3.5.
  EXPECT_NEAR(hit.distance, 3.5f, 1e-3f);
  EXPECT_EQ(part.get_component<box_collider>()->attached_rigidbody(), &rb);
  // The child's own layer decides, not the body's.
  EXPECT_FALSE(t.w.physics().raycast({0, 0, 0}, {0, 0, 1}, 100, layer_filter::skip(layer_mask::of(3)), hit));
  // Game code moves the body: the next query sees it there.
  car.transform().set_position({0, 0, 8});
  // Passes the changed transform to the physics engine without simulating a step, so nothing but
  // the move itself can alter the distance: 8 - 1 - 0.5 = 6.5.
  t.w.physics().sync();
  ASSERT_TRUE(t.w.physics().raycast({0, 0, 0}, {0, 0, 1}, infinite_distance, layer_filter::defaults(), hit));
  EXPECT_NEAR(hit.distance, 6.5f, 1e-3f);
}

TEST(Physics, ExplosionForceAndImpulse) {
  // The expected push falls off linearly with distance, as S * (1 - d / R), and reaches zero at R.
  // For d = 1 the force is 75, which on mass 2 over one 0.02 s step gives 0.75 m/s.
  const float S = 100, R = 4, m = 2;
  struct row {
    float d;
    float expect_speed;  // after one step of force
  } rows[] = {{0.0f, S / m * step}, {1.0f, S * 0.75f / m * step}, {3.0f, S * 0.25f / m * step}, {4.0f, 0}, {6.0f, 0}};
  for (auto& r : rows) {
    test_world t;
    auto& o = t.w.create_object("ball");
    o.add_component<sphere_collider>();
    auto& rb = add_body(o, m, false);
    rb.angular_drag = 0;
    t.frames(1, step);
    // The centre lies `d` to the -x side of the ball, so the push goes toward +x. At d = 0 there
    // is no direction to take, and the ball is expected to go up instead.
    rb.add_explosion_force(S, o.transform().position() - vec3(r.d, 0, 0), R);
    t.frames(1, step);
    vec3 v = rb.velocity();
    EXPECT_NEAR(v.magnitude(), r.expect_speed, 1e-3f) << "d=" << r.d;
    if (r.expect_speed > 0) {
      EXPECT_GT(r.d > 0 ? v.x : v.y, 0) << "pushed away from the centre, d=" << r.d;
    }
  }
  test_world t;
  auto& o = t.w.create_object("ball");
  o.add_component<sphere_collider>();
  auto& rb = add_body(o, 4, false);
  t.frames(1, step);
  rb.set_velocity({1, 0, 0});
  // An impulse divides by mass and shows in the velocity before the next step: 8 / 4 = 2. The x
  // velocity set just before must survive it.
  rb.add_force({0, 8, 0}, force_mode::impulse);
  EXPECT_NEAR(rb.velocity().y, 2.0f, 1e-5f);
  EXPECT_NEAR(rb.velocity().x, 1.0f, 1e-5f);
  // An impulse given right after spawning, before the body was ever simulated, counts as well.
  auto& fresh = t.w.create_object("fresh");
  fresh.transform().set_position({10, 0, 0});
  fresh.add_component<sphere_collider>();
  auto& frb = add_body(fresh, 0.5f, false);
  // 1 / 0.5 gives 2 m/s, which moves the ball 2 * 0.02 = 0.04 in the one step that follows.
  frb.add_force({0, 0, 1}, force_mode::impulse);
  EXPECT_NEAR(frb.velocity().z, 2.0f, 1e-5f);
  t.frames(1, step);
  EXPECT_NEAR(frb.velocity().z, 2.0f, 1e-3f);
  EXPECT_NEAR(fresh.transform().position().z, 2.0f * step, 1e-3f);
}

TEST(Physics, TriggerEnterOnceThenStayEachStep) {
  test_world t;
  auto& zone = make_box(t.w, "zone", {0, 0, 0}, {2, 2, 2});
  zone.get_component<box_collider>()->is_trigger = true;
  // Both sides carry a recorder, because each of the two objects is told about the other.
  auto& zone_rec = zone.add_component<recorder>();
  auto& ball = t.w.create_object("ball");
  ball.transform().set_position({0, 0, 0});
  ball.add_component<sphere_collider>().radius = 0.25f;
  add_body(ball, 1, false);
  auto& ball_rec = ball.add_component<recorder>();
  t.frames(3, step);
  // Three frames give four entries, since the first step reports the enter and a stay together.
  std::vector<std::string> want{"enter:ball", "stay:ball", "stay:ball", "stay:ball"};
  EXPECT_EQ(zone_rec.triggers, want);
  std::vector<std::string> want_ball{"enter:zone", "stay:zone", "stay:zone", "stay:zone"};
  EXPECT_EQ(ball_rec.triggers, want_ball);
  // Out: nothing more; back in: a new enter.
  ball.transform().set_position({0, 10, 0});
  t.frames(2, step);
  // Leaving adds no entry, so the count is still the four from before.
  EXPECT_EQ(zone_rec.triggers.size(), 4u);
  // The zone reaches up to y = 1, so the ball is inside again and one step adds an enter and a
  // stay, making six.
  ball.transform().set_position({0, 0.5f, 0});
  t.frames(1, step);
  ASSERT_EQ(zone_rec.triggers.size(), 6u);
  EXPECT_EQ(zone_rec.triggers[4], "enter:ball");
  // Two static colliders never report.
  auto& wall = make_box(t.w, "wall", {0, 0, 0.5f}, {0.2f, 0.2f, 0.2f});
  auto& wall_rec = wall.add_component<recorder>();
  t.frames(2, step);
  for (auto& s : wall_rec.triggers) EXPECT_NE(s, "enter:zone");
}

TEST(Physics, CollisionEnterOnceWithFirstContactPoint) {
  test_world t;
  auto& floor = make_floor(t.w);
  auto& floor_rec = floor.add_component<recorder>();
  auto& box = make_box(t.w, "box", {2, 1, 0}, {1, 1, 1});
  add_body(box, 3);
  auto& rec = box.add_component<recorder>();
  // Two receivers on one object must each get the report.
  auto& second = box.add_component<recorder>();
  t.frames(100, step);
  // The box stays in contact for many of the 100 frames, yet the enter comes once.
  ASSERT_EQ(rec.enters.size(), 1u);
  const collision& c = rec.enters[0];
  EXPECT_EQ(c.object, &floor);
  EXPECT_EQ(c.rigidbody, nullptr);
  EXPECT_EQ(c.body_object, &floor);
  ASSERT_FALSE(c.contacts.empty());
  EXPECT_NEAR(c.contacts[0].point.y, 0.0f, 0.05f);
  // The box covers x = 1.5 to 2.5, and the first contact may be anywhere under it, hence the half
  // width plus a little slack.
  EXPECT_NEAR(c.contacts[0].point.x, 2.0f, 0.55f);
  EXPECT_NEAR(c.contacts[0].normal.y, 1.0f, 1e-3f);  // from the floor toward the box
  EXPECT_GT(c.relative_velocity.y, 1.0f);             // the floor closing in from below, seen from the box
  ASSERT_EQ(floor_rec.enters.size(), 1u);
  EXPECT_EQ(floor_rec.enters[0].object, &box);
  // Each side gets the normal pointing toward itself, so the floor's copy is the reverse of the
  // box's.
  EXPECT_NEAR(floor_rec.enters[0].contacts[0].normal.y, -1.0f, 1e-3f);
  EXPECT_EQ(second.enters.size(), 1u);

  // A component removed or switched off by an earlier receiver gets no further call.
  auto& box2 = make_box(t.w, "box2", {-2, 1, 0}, {1, 1, 1});
  add_body(box2, 3);
  auto& first = box2.add_component<recorder>();
  auto& doomed = box2.add_component<recorder>();
  auto& off = box2.add_component<recorder>();
  // The hook relies on receivers being called in the order they were added: `first` runs before
  // the other two and removes them while the same report is still being handed out. `doomed` is
  // not read afterwards because it has been destroyed.
  first.on_enter = [&] {
    t.w.destroy(doomed);
    off.set_enabled(false);
  };
  t.frames(100, step);
  EXPECT_EQ(first.enters.size(), 1u);
  EXPECT_TRUE(off.enters.empty());
}

// The contact pass looks only at pairs with an awake side: what rests keeps its contacts and its
// trigger stays without being looked at again, and a pair that parts and meets again is new again.
TEST(Physics, RestingContactsStandUntilThePairMovesAgain) {
  test_world t;
  auto& floor = make_floor(t.w);
  auto& floor_rec = floor.add_component<recorder>();
  auto& zone = make_box(t.w, "zone", {0, 0.5f, 0}, {3, 1, 3});
  zone.get_component<box_collider>()->is_trigger = true;
  auto& zone_rec = zone.add_component<recorder>();
  auto& box = make_box(t.w, "box", {0, 0.6f, 0}, {1, 1, 1});
  auto& rb = add_body(box, 2);
  auto& rec = box.add_component<recorder>();
  t.frames(300, step);
  ASSERT_TRUE(rb.is_sleeping());
  EXPECT_EQ(rec.enters.size(), 1u);
  EXPECT_EQ(floor_rec.enters.size(), 1u);
  const std::size_t stays = zone_rec.triggers.size();
  t.frames(50, step);
  EXPECT_EQ(rec.enters.size(), 1u);                    // still touching, never entered again
  EXPECT_EQ(zone_rec.triggers.size(), stays + 50);     // one stay a step while it sleeps inside
  rb.add_force({0, 6, 0}, force_mode::velocity_change);  // up, out of the zone, and down again
  t.frames(200, step);
  EXPECT_EQ(rec.enters.size(), 2u);
  EXPECT_EQ(floor_rec.enters.size(), 2u);
  EXPECT_EQ(std::count(zone_rec.triggers.begin(), zone_rec.triggers.end(), "enter:box"), 2);
}

TEST(Physics, HingeMotorTurnsDoorAndBack) {
  test_world t;
  auto& leaf = make_box(t.w, "leaf", {0, 1, 0}, {1, 2, 0.1f});
  add_body(leaf, 5);
  auto& hinge = leaf.add_component<hinge_joint>();
  // With no connected body the leaf hangs on a fixed point in the world, here the middle of its -x
  // edge, half its width from the centre.
  hinge.anchor = {-0.5f, 0, 0};
  hinge.axis = {0, 1, 0};
  hinge.use_motor = true;
  // The motor is read, changed and set as a whole; changes to `m` reach the joint only through
  // `set_motor`.
  joint_motor m = hinge.motor();
  m.target_velocity = 90;
  m.force = 500;
  hinge.set_motor(m);
  t.frames(25, step);  // 0.5 s at 90 deg/s
  float opened = hinge.angle();
  // 0.5 s at 90 degrees per second is 45. The tolerance covers the time the motor needs to get up
  // to speed.
  EXPECT_NEAR(opened, 45.0f, 8.0f);
  EXPECT_NEAR(hinge.velocity(), 90.0f, 10.0f);
  // Turning about +y (right-hand): the free edge at +x swings toward -z.
  EXPECT_LT(leaf.transform().transform_point({0.5f, 0, 0}).z, -0.3f);
  EXPECT_NEAR(leaf.transform().position().y, 1.0f, 0.05f);  // the hinge holds it up
  m = hinge.motor();
  m.target_velocity = -90;
  hinge.set_motor(m);
  t.frames(25, step);
  EXPECT_LT(hinge.angle(), opened - 30.0f);
  // Limits hold the leaf.
  hinge.use_limits = true;
  // The motor still drives at -90, so the leaf is pressed against the lower limit for a full
  // second. The bound of -12 allows 2 degrees of give.
  hinge.limits = {-10, 10};
  t.frames(50, step);
  EXPECT_GT(hinge.angle(), -12.0f);
  // Removing the joint frees the leaf: it falls.
  t.w.destroy(hinge);
  t.frames(25, step);
  // There is no floor in this scene, so half a second of free fall takes the leaf from y = 1 to
  // below 0.
  EXPECT_LT(leaf.transform().position().y, 0.0f);
}

TEST(Physics, HingeBetweenTwoBodies) {
  test_world t;
  auto& frame = make_box(t.w, "frame", {0, 1, 0}, {0.2f, 2, 0.2f});
  auto& frb = add_body(frame, 50, false);
  // A kinematic frame is not moved by the leaf's weight or the motor's reaction, so the measured
  // angle is the leaf's own turn.
  frb.is_kinematic = true;
  auto& leaf = make_box(t.w, "leaf", {0.6f, 1, 0}, {1, 2, 0.1f});
  add_body(leaf, 5);
  auto& hinge = leaf.add_component<hinge_joint>();
  hinge.connected_body = &frb;
  // The leaf's centre at x = 0.6 less 0.5 puts the hinge line at x = 0.1, on the side face of the
  // 0.2 wide frame.
  hinge.anchor = {-0.5f, 0, 0};
  hinge.use_motor = true;
  hinge.set_motor({60, 300, false});
  t.frames(50, step);
  EXPECT_NEAR(hinge.angle(), 60.0f, 12.0f);
  EXPECT_NEAR(leaf.transform().position().y, 1.0f, 0.1f);
}

// Moves the controller once per fixed step and needs a `character_controller` on the same object,
// as the pointer is used without a check.
struct walker : component {
  vec3 velocity;
  bool use_simple = true;
  void fixed_update() override {
    auto* cc = get_component<character_controller>();
    // `simple_move` takes a velocity and brings the character down by itself, which the teleport
    // below relies on. `move` takes a displacement, so the other branch multiplies by the step
    // time.
    if (use_simple) cc->simple_move(velocity);
    else cc->move(velocity * world().time().delta_time());
  }
};

TEST(Physics, CharacterControllerWalksAndIsGrounded) {
  test_world t;
  make_floor(t.w);
  auto& wall = make_box(t.w, "wall", {0, 1, 6}, {10, 2, 1});
  (void)wall;
  // It covers z = 1 to 3 at x = 4 to 6, clear of the first walk along x = 0.
  auto& step_box = make_box(t.w, "step", {5, 0.1f, 2}, {2, 0.2f, 2});  // 0.2 high, under step_offset
  (void)step_box;
  auto& player = t.w.create_object("player");
  player.transform().set_position({0, 1.0f, 0});
  auto& cc = player.add_component<character_controller>();
  auto& wk = player.add_component<walker>();
  wk.velocity = {0, 0, 2};
  t.frames(50, step);  // 1 s
  EXPECT_TRUE(cc.is_grounded());
  EXPECT_NEAR(player.transform().position().z, 2.0f, 0.15f);
  EXPECT_NEAR(player.transform().position().y, 1.0f, 0.1f);
  // The wall stops it (front face at z = 5.5, capsule radius 0.5).
  t.frames(150, step);
  // After 4 s at 2 m/s an unhindered player would be at z = 8; the wall's face less the capsule
  // radius leaves 5.5 - 0.5 = 5.
  EXPECT_NEAR(player.transform().position().z, 5.0f, 0.1f);
  EXPECT_TRUE(cc.is_grounded());
  // Teleported into the air: not grounded after the next move, and it falls.
  player.transform().set_position({0, 5, 0});
  t.frames(1, step);
  EXPECT_FALSE(cc.is_grounded());
  EXPECT_LT(player.transform().position().y, 5.0f);
  t.frames(100, step);
  EXPECT_TRUE(cc.is_grounded());
  EXPECT_NEAR(player.transform().position().y, 1.0f, 0.1f);
  // A step lower than step_offset is climbed.
  player.transform().set_position({5, 1, 0});
  t.frames(50, step);
  EXPECT_GT(player.transform().position().z, 1.5f);
  // One second at 2 m/s ends near z = 2, in the middle of the step, so the resting height of 1 is
  // raised by the step's 0.2.
  EXPECT_NEAR(player.transform().position().y, 1.2f, 0.1f);
  // Switched off, it does not move and rays pass through it.
  cc.set_enabled(false);
  vec3 before = player.transform().position();
  t.frames(10, step);
  // The walker component keeps calling `simple_move` during these frames, so the disabled
  // controller itself has to refuse the motion.
  EXPECT_EQ(player.transform().position(), before);
  raycast_hit hit;
  // The ray starts 3 behind the player at chest height and runs on to the wall, so it still hits
  // something, just not the player.
  EXPECT_TRUE(t.w.physics().raycast(before + vec3(0, 0, -3), {0, 0, 1}, 10, layer_filter::everything(), hit));
  EXPECT_NE(hit.object, &player);
  cc.set_enabled(true);
  t.frames(1, step);
  EXPECT_TRUE(t.w.physics().raycast(before + vec3(0, 0, -3), {0, 0, 1}, 10, layer_filter::everything(), hit));
  EXPECT_EQ(hit.object, &player);
}

// Holds plain pointers into the world that made the car, so a rig must not be used after that
// world or its objects are gone.
struct car_rig {
  game_object* body;
  rigidbody* rb;
  std::vector<wheel_collider*> wheels;  // front left, front right, back left, back right
};

car_rig make_car(world& w) {
  car_rig c;
  c.body = &make_box(w, "car", {0, 1.0f, 0}, {1.8f, 0.5f, 4});
  c.rb = &add_body(*c.body, 800);
  // A centre of mass below the chassis centre makes the car less ready to roll over in the turn.
  c.rb->center_of_mass = {0, -0.3f, 0};
  // The order here fixes the order of `wheels`: the test steers with 0 and 1, the pair at +z.
  vec3 spots[] = {{-0.9f, -0.2f, 1.4f}, {0.9f, -0.2f, 1.4f}, {-0.9f, -0.2f, -1.4f}, {0.9f, -0.2f, -1.4f}};
  int i = 0;
  for (vec3 p : spots) {
    // The wheels are children of the chassis, whose rigidbody they act on.
    auto& wo = w.create_object("wheel" + std::to_string(i++), c.body);
    wo.transform().set_local_position(p);
    auto& wc = wo.add_component<wheel_collider>();
    wc.radius = 0.4f;
    wc.suspension_distance = 0.3f;
    c.wheels.push_back(&wc);
  }
  return c;
}

TEST(Physics, FourWheelCarDrivesAndSteers) {
  test_world t;
  make_floor(t.w);
  auto car = make_car(t.w);
  car.wheels[0]->configure_vehicle_substeps(2500, 20, 20);
  EXPECT_EQ(car.wheels[3]->substeps_below(), 20);
  t.frames(50, step);  // settle on the suspension
  float rest_y = car.body->transform().position().y;
  EXPECT_GT(rest_y, 0.3f);
  EXPECT_TRUE(car.wheels[0]->is_grounded());
  for (auto* w : car.wheels) w->motor_torque = 600;
  t.frames(100, step);
  EXPECT_GT(car.body->transform().position().z, 2.0f);
  EXPECT_NEAR(car.body->transform().position().x, 0.0f, 0.3f);
  EXPECT_GT(car.wheels[2]->rpm(), 10.0f);
  float heading0 = car.body->transform().euler_angles().y;
  car.wheels[0]->steer_angle = 25;
  car.wheels[1]->steer_angle = 25;
  t.frames(100, step);
  float turned = mathf::delta_angle(heading0, car.body->transform().euler_angles().y);
  EXPECT_GT(turned, 10.0f);  // positive steering turns right (toward +x)
  EXPECT_GT(car.body->transform().position().x, 0.5f);
}

// At speed 10 a particle needs about 0.2 s, or 10 steps, to fall the 2 units to the floor. One is
// emitted per step, so 20 frames leave time for about ten hits.
TEST(Physics, ParticlesHittingFloorReportPointAndNormal) {
  test_world t;
  auto& floor = make_floor(t.w);
  floor.set_tag("stone");
  auto& floor_rec = floor.add_component<recorder>();
  auto& emitter = t.w.create_object("emitter");
  emitter.transform().set_position({1, 2, 0});
  emitter.transform().set_euler_angles({90, 0, 0});  // forward pitched straight down
  auto& ps = emitter.add_component<particle_system>();
  ps.collision = true;
  ps.looping = true;
  ps.emission_rate = 50;
  ps.start_speed = 10;
  // Far longer than the flight of about 0.2 s, so no particle expires before it lands.
  ps.start_lifetime = 2;
  auto& rec = emitter.add_component<recorder>();
  struct reader : component {
    std::vector<particle_collision_event> events;
    std::vector<particle_collision_event> all;
    void on_particle_collision(game_object& other) override {
      // The contacts are fetched inside the callback and then added to `all`. `events` must hold
      // just this call's contacts each time, or older ones would be counted again and the totals
      // at the end would differ.
      get_component<particle_system>()->get_collision_events(other, events);
      all.insert(all.end(), events.begin(), events.end());
    }
  };
  auto& rd = emitter.add_component<reader>();
  ps.play();
  t.frames(20, step);
  ASSERT_FALSE(rec.particles.empty());
  // The emitter is told which object was hit, and that object is told which emitter hit it.
  EXPECT_EQ(rec.particles[0], "floor");
  ASSERT_FALSE(floor_rec.particles.empty());
  EXPECT_EQ(floor_rec.particles[0], "emitter");
  ASSERT_GE(rd.all.size(), 10u);
  for (auto& e : rd.all) {
    EXPECT_NEAR(e.intersection.y, 0.0f, 1e-3f);
    EXPECT_NEAR(e.intersection.x, 1.0f, 1e-3f);
    EXPECT_NEAR(e.normal.y, 1.0f, 1e-3f);
    // The reported velocity still points down, so it is the one on arrival and not after a bounce.
    EXPECT_LT(e.velocity.y, -5.0f);
  }
  // Once per contact: the count of events equals the particles that hit (one report per object per step).
  EXPECT_EQ(rd.all.size(), rec.particles.size());  // one particle a step at 50/s with 0.02 s steps
}

TEST(Physics, AParticleWhoseStepEndsOnASurfaceHitsIt) {
  // 50 m/s along +z for 0.02 s steps: the one step the particle lives ends exactly on the wall's
  // face (z = 1), where a ray that stops at the step's end reports nothing.
  test_world t;
  make_box(t.w, "wall", {0, 1, 1.5f}, {10, 10, 1});
  auto& emitter = t.w.create_object("emitter");
  emitter.transform().set_position({0, 1, 0});
  auto& ps = emitter.add_component<particle_system>();
  ps.collision = true;
  ps.emission_rate = 0;
  ps.burst_count = 1;
  ps.start_speed = 50;
  ps.start_lifetime = 0.03f;  // one step: a miss is not made good by the next one
  auto& rec = emitter.add_component<recorder>();
  ps.play();
  t.frames(5, step);
  ASSERT_EQ(rec.particles.size(), 1u);
  EXPECT_EQ(rec.particles[0], "wall");
}

TEST(Physics, ValidatorsReportDegenerateSizes) {
  const auto& reg = testing_support::full_registry();
  struct row {
    const char* type;
    // The setter casts to a concrete class without a check, so it must match the row's `type`.
    std::function<void(component&)> set;
    const char* field;
  } rows[] = {
      {"sphere_collider", [](component& c) { static_cast<sphere_collider&>(c).radius = 0; }, "radius"},
      {"sphere_collider", [](component& c) { static_cast<sphere_collider&>(c).radius = -1; }, "radius"},
      {"capsule_collider", [](component& c) { static_cast<capsule_collider&>(c).radius = 0; }, "radius"},
      {"capsule_collider", [](component& c) { static_cast<capsule_collider&>(c).direction = 3; }, "direction"},
      {"box_collider", [](component& c) { static_cast<box_collider&>(c).size = {1, 0, 1}; }, "size"},
      {"box_collider", [](component& c) { static_cast<box_collider&>(c).center = {NAN, 0, 0}; }, "center"},
      {"rigidbody", [](component& c) { static_cast<rigidbody&>(c).mass = 0; }, "mass"},
      {"rigidbody", [](component& c) { static_cast<rigidbody&>(c).mass = NAN; }, "mass"},
      {"character_controller", [](component& c) { static_cast<character_controller&>(c).radius = 0; }, "radius"},
      {"character_controller", [](component& c) { static_cast<character_controller&>(c).step_offset = 1e20f; }, "step_offset"},
      {"character_controller", [](component& c) { static_cast<character_controller&>(c).height = 1e20f; }, "height"},
      {"wheel_collider", [](component& c) { static_cast<wheel_collider&>(c).radius = -0.1f; }, "radius"},
      {"hinge_joint", [](component& c) { static_cast<hinge_joint&>(c).axis = {}; }, "axis"},
      {"mesh_collider", [](component& c) { static_cast<mesh_collider&>(c).shape = "blob"; }, "shape"},
      {"mesh_collider",
       [](component& c) {
         auto& m = static_cast<mesh_collider&>(c);
         m.shape = "triangles";
         m.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
         // Three vertices allow indices 0 to 2, so 5 points past the end.
         m.indices = {0, 1, 5};
       },
       "indices"},
      {"particle_system", [](component& c) { static_cast<particle_system&>(c).emission_rate = -1; }, "emission_rate"},
  };
  for (auto& r : rows) {
    const component_type* type = reg.find(r.type);
    ASSERT_NE(type, nullptr) << r.type;
    auto c = type->create();
    // The untouched defaults are checked first, so that a fault found afterwards can only come
    // from the one value the row changes.
    field_faults clean;
    for (auto& v : type->validators) v(*c, clean);
    EXPECT_TRUE(clean.items.empty()) << r.type << " defaults are valid";
    r.set(*c);
    field_faults f;
    for (auto& v : type->validators) v(*c, f);
    ASSERT_FALSE(f.items.empty()) << r.type << "." << r.field;
    // Each fault is a pair whose first part is the field's name; the changed field must be the
    // first one reported.
    EXPECT_EQ(f.items[0].first, r.field) << r.type;
  }
  // A kinematic body needs no mass.
  rigidbody rb;
  rb.mass = 0;
  rb.is_kinematic = true;
  field_faults f;
  for (auto& v : reg.find("rigidbody")->validators) v(rb, f);
  EXPECT_TRUE(f.items.empty());
}

TEST(Physics, DegenerateRuntimeValuesNeverReachTheSimulation) {
  test_world t;
  make_floor(t.w);
  auto& a = make_box(t.w, "a", {0, 2, 0}, {1, 1, 1});
  // A flat box and a zero mass are set straight on the components, where no level validator sees
  // them.
  a.get_component<box_collider>()->size = {0, 1, 1};
  auto& rb = add_body(a, 0);
  auto& b = t.w.create_object("b");
  b.add_component<sphere_collider>().radius = -1;
  auto& c = make_box(t.w, "c", {3, 2, 0}, {1, 1, 1});
  add_body(c, 1);
  // Given after the body was added, so the bad position comes from game code moving an existing
  // object.
  c.transform().set_position({NAN, 0, 0});
  t.frames(20, step);
  // NaN is now sent through the force calls, on a body whose own values are already degenerate.
  rb.add_force({NAN, 0, 0});
  rb.add_explosion_force(10, {NAN, 0, 0}, 5);
  t.frames(5, step);
  EXPECT_TRUE(a.transform().position().is_finite());
  raycast_hit hit;
  EXPECT_TRUE(t.w.physics().raycast({0, 5, 0}, {0, -1, 0}, 10, layer_filter::defaults(), hit));
  // `a` and `b` were placed on this same vertical line, yet the ray reaches the floor: their
  // degenerate shapes give it nothing to hit, and the bad values have not spoiled queries for the
  // rest of the scene.
  EXPECT_EQ(hit.object->name(), "floor");
}

// The pair budget, lowered for the test: a pile in one spot never holds more broadphase pairs or
// manifolds than the budget, and the run says so once, naming the budget.
TEST(Physics, PairBudgetBoundsAPileAndIsReportedOnce) {
  test_world t;
  auto& p = t.w.physics();
  p.set_pair_budget(50);
  make_floor(t.w);
  for (int i = 0; i < 30; ++i) add_body(make_box(t.w, "box_" + std::to_string(i), {0, 2, 0}, {1, 1, 1}));
  int most_pairs = 0, most_manifolds = 0;
  for (int f = 0; f < 60; ++f) {
    t.frames(1, step);
    most_pairs = std::max(most_pairs, p.pair_count());
    most_manifolds = std::max(most_manifolds, p.manifold_count());
  }
  EXPECT_EQ(most_pairs, 50);  // 465 pairs overlap at the start
  EXPECT_LE(most_manifolds, 50);
  auto reached = t.events("physics");
  ASSERT_EQ(reached.size(), 1u);
  EXPECT_EQ(reached[0]["limit"], "pairs");
  EXPECT_EQ(reached[0]["budget"], 50);
  int warnings = 0;
  for (auto& e : t.events("log"))
    warnings += e["message"].get<std::string>().find("pair budget of 50 ") != std::string::npos;
  EXPECT_EQ(warnings, 1);
}

// Emission asked of two systems far beyond what an int holds (a burst of two billion, a rate of
// 1e30) saturates at the room there is, and the world-wide particle budget (lowered here) holds over
// both: the first system fills it, the second gets none, and the run says so once.
TEST(Physics, ParticleEmissionSaturatesAndTheBudgetHoldsOverEverySystem) {
  test_world t;
  t.w.physics().set_particle_budget(500);
  std::vector<particle_system*> systems;
  for (const char* name : {"first", "second"}) {
    auto& ps = t.w.create_object(name).add_component<particle_system>();
    ps.looping = true;
    ps.max_particles = std::numeric_limits<int>::max();
    ps.burst_count = std::numeric_limits<int>::max();
    ps.emission_rate = 1e30f;
    ps.start_lifetime = 1e30f;
    ps.play();
    systems.push_back(&ps);
  }
  t.frames(10, step);
  EXPECT_EQ(t.w.physics().particle_count(), 500);
  EXPECT_EQ(systems[0]->particle_count(), 500);
  EXPECT_EQ(systems[1]->particle_count(), 0);
  auto reached = t.events("physics");
  ASSERT_EQ(reached.size(), 1u);
  EXPECT_EQ(reached[0]["limit"], "particles");
  EXPECT_EQ(reached[0]["budget"], 500);
}

// A pair the budget refuses does not collide: with room for one pair, the first box rests on the
// floor and the second falls through it.
TEST(Physics, PairsBeyondTheBudgetDoNotCollide) {
  test_world t;
  t.w.physics().set_pair_budget(1);
  make_floor(t.w);
  auto& kept = make_box(t.w, "kept", {0, 1, 0}, {1, 1, 1});
  add_body(kept);
  auto& refused = make_box(t.w, "refused", {5, 1, 0}, {1, 1, 1});
  add_body(refused);
  t.frames(60, step);
  EXPECT_NEAR(kept.transform().position().y, 0.5f, 0.05f);
  EXPECT_LT(refused.transform().position().y, -2.0f);
  EXPECT_EQ(t.events("physics").size(), 1u);
}

}  // namespace
