/*
 * Checks three world effects by running small scenes frame by frame: a laser dot placed where its
 * beam lands, blood particles that leave decals, and blood pieces thrown from a spawner. Each
 * scene gets its own world, sets the component's public fields before the first frame, then
 * advances time and reads back transforms, velocities or trace events. The expected numbers come
 * from the scene's geometry, so moving or resizing an object means working them out again.
 */
#include <gtest/gtest.h>

#include "game/world/blood_effects.h"
#include "game/world/petrol_can.h"
#include "game/world/physics_api.h"
#include "world/world_fixture.h"

namespace {

using engine::vec3;

TEST(Laser, DotFollowsTheBeamAndStaysPutUnderAnEmptySky) {
  testing_support::test_world t;
  auto& wall = t.w.create_object("wall");
  wall.transform().set_position({0, 0, 10});
  // The wall is 1 thick around z = 10, so the face the dot must land on is at 10 - 0.5 = 9.5.
  wall.add_component<engine::box_collider>().size = {10, 10, 1};
  auto& masked = t.w.create_object("glass_sheet");
  masked.set_layer(8);
  masked.transform().set_position({0, 0, 5});
  masked.add_component<engine::box_collider>().size = {10, 10, 0.1f};
  auto& laser = t.w.create_object("laser");
  auto& origin = t.w.create_object("origin", &laser);
  auto& dot = t.w.create_object("dot", &laser);
  auto& start = t.w.create_object("start", &laser);
  auto& ls = laser.add_component<game::laser_script>();
  ls.originShooting = &origin;
  ls.point = &dot;
  ls.start_laser = &start;
  // The mask names the layers the beam passes through, not the ones it hits. A beam that stopped
  // at the sheet would put the dot at 5 - 0.05 = 4.95.
  ls.mask = engine::layer_mask::of(8);
  t.frames(1);
  EXPECT_NEAR(dot.transform().position().z, 9.5f, 1e-3f) << "the masked sheet is skipped";
  EXPECT_NEAR(start.transform().position().z, 9.5f, 1e-3f);
  EXPECT_LT(dot.transform().forward().z, -0.99f) << "facing along the wall's normal";
  origin.transform().set_rotation(engine::quat::euler(-90, 0, 0));  // straight up: empty sky
  t.frames(3);
  EXPECT_NEAR(dot.transform().position().z, 9.5f, 1e-3f);
  EXPECT_LT(dot.transform().forward().z, -0.99f);
}

// Blood particles falling on a floor: decals on a "stone" floor facing along its normal, none on
// a rabbit ("body") or an untagged floor.
TEST(BloodDecals, CollidingParticlesLeaveDecalsOnlyOnTaggedSurfaces) {
  for (auto [tag, decals] : {std::pair{"stone", true}, std::pair{"body", false}, std::pair{"Untagged", false}}) {
    // A fresh world for each tag keeps the decals and trace events of one case out of the next.
    testing_support::test_world t;
    auto& pool = world_testing::make_pool(t.w, 4);
    auto& floor = t.w.create_object("floor");
    floor.set_tag(tag);
    floor.transform().set_position({0, -0.5f, 0});
    // 1 thick and centred at y = -0.5, so the top is at y = 0, the height checked for the decals.
    floor.add_component<engine::box_collider>().size = {20, 1, 20};
    auto& spray = t.w.create_object("blood_spray");
    spray.transform().set_position({0, 2, 0});
    spray.transform().set_rotation(engine::quat::euler(90, 0, 0));  // forward pointing down
    auto& ps = spray.add_component<engine::particle_system>();
    ps.collision = true;
    // One burst and no steady emission. The drop is 2 units at speed 5, about 0.4 s, well inside
    // the 3 s lifetime and the 1 s run.
    ps.burst_count = 5;
    ps.emission_rate = 0;
    ps.start_speed = 5;
    ps.start_lifetime = 3;
    spray.add_component<game::blood_floor_particle>();
    t.frames(1);
    ps.play();
    t.run(1.0f);
    std::size_t n = 0;
    for (auto& e : t.events("effect")) {
      if (e["pool"] != "blood_decals") continue;
      ++n;
      EXPECT_NEAR(e["position"][1].get<float>(), 0.0f, 0.05f) << tag;
      EXPECT_NEAR(e["facing"][1].get<float>(), 1.0f, 1e-3f) << tag;
    }
    if (decals) {
      // Only a minimum is asked for, so the test does not depend on how many of the five particles
      // report a collision.
      EXPECT_GE(n, 1u) << tag;
      EXPECT_GT(pool.blood_decals[0]->transform().forward().y, 0.99f);
    } else {
      EXPECT_EQ(n, 0u) << tag;
    }
  }
}

TEST(SpawnBlood, PiecesStartAtTheSpawnerAndAreActivated) {
  testing_support::test_world t;
  auto& spawner = t.w.create_object("spawner");
  spawner.transform().set_position({0, 5, 0});
  auto& sb = spawner.add_component<game::spawn_blood>();
  sb.power = 2;
  sb.angle = 0.1f;
  for (int i = 0; i < 3; ++i) {
    auto& b = t.w.create_object("piece_" + std::to_string(i), &spawner);
    // Puts each piece 3 units away from the spawner, so the distance check passes only if spawning
    // moves it back.
    b.transform().set_local_position({3, 0, 0});
    auto& rb = b.add_component<engine::rigidbody>();
    rb.use_gravity = false;
    b.add_component<engine::sphere_collider>().radius = 0.05f;
    b.set_active(false);
    sb.blood_boxes.emplace_back(&b);
  }
  t.frames(1);
  sb.blood_spawining();
  // No frame runs after the throw, so the positions are read before a physics step can carry the
  // pieces away.
  for (auto& r : sb.blood_boxes) {
    EXPECT_TRUE(r->active_self());
    EXPECT_LE(distance(r->transform().position(), vec3{0, 5, 0}), 0.0867f);
  }
}

// Away from the world origin the pieces still leave at the speed of their throw alone: they start
// at rest, whatever the spawner's position.
TEST(SpawnBlood, PiecesStartAtRestWhereverTheSpawnerStands) {
  testing_support::test_world t;
  auto& spawner = t.w.create_object("spawner");
  spawner.transform().set_position({30, 5, -20});
  auto& sb = spawner.add_component<game::spawn_blood>();
  sb.power = 2;
  sb.angle = 0.1f;
  auto& b = t.w.create_object("piece", &spawner);
  auto& rb = b.add_component<engine::rigidbody>();
  rb.use_gravity = false;
  rb.mass = 1;
  b.add_component<engine::sphere_collider>().radius = 0.05f;
  b.set_active(false);
  sb.blood_boxes.emplace_back(&b);
  t.frames(1);
  sb.blood_spawining();
  t.frames(1);
  // Impulse f * d with f <= power and |d| <= |(angle, angle, 1 + angle)|, on a unit mass.
  const float most = sb.power * vec3{sb.angle, sb.angle, 1 + sb.angle}.magnitude();
  // With power 2 and angle 0.1, `most` is 2 * |(0.1, 0.1, 1.1)|, about 2.22.
  EXPECT_LE(rb.velocity().magnitude(), most + 1e-3f);
  // One step of 0.02 s at that speed adds about 0.044 to the 0.0867 allowed for the starting
  // point.
  EXPECT_LE(distance(b.transform().position(), vec3{30, 5, -20}), 0.0867f + most * 0.02f);
}

}  // namespace
