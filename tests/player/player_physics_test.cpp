/*
 * Runs the player against real colliders in fixed steps: walking, jumping and the use ray. The
 * movement tests hold keys, step the rig and read the position and jump_speed after each step. The
 * use tests place a tagged collider in front of the camera, attach recording fakes and check which
 * object got the call. Start-up also happens in the rig's steps, so checks come after at least
 * one.
 */
#include <gtest/gtest.h>

#include "calls_fakes.h"
#include "platform/physics/colliders.h"
#include "platform/physics/rigidbody.h"
#include "player_rig.h"

namespace {

using engine::key;
using engine::vec3;
using player_testing::player_rig;

// The box is 1 high and centred at -0.5, which puts its top at y = 0, the level the heights in
// these tests are measured from.
engine::game_object& add_floor(player_rig& r) {
  auto& floor = r.t.w.create_object("floor");
  floor.transform().set_position({0, -0.5f, 0});
  floor.add_component<engine::box_collider>().size = {100, 1, 100};
  return floor;
}

// With a height of 1.8 the capsule reaches 0.9 above and below its centre; the ceiling test counts
// on that number.
void configure_capsule(player_rig& r) {
  r.mover->radius = 0.4f;
  r.mover->height = 1.8f;
}

TEST(PlayerMovement, WalkingMovesAlongTheBodyAxes) {
  player_rig r({0, 1, 0});
  configure_capsule(r);
  add_floor(r);
  r.player->transform().set_euler_angles({0, 90, 0});  // facing +X
  r.hold({key::W});
  for (int i = 0; i < 25; ++i) r.step();
  engine::vec3 p = r.player->transform().position();
  EXPECT_GT(p.x, 1.0f);
  EXPECT_NEAR(p.z, 0, 0.05f);
  // hold replaces the set of held keys, so W is released here and only the sideways move remains.
  r.hold({key::D});
  for (int i = 0; i < 25; ++i) r.step();
  EXPECT_LT(r.player->transform().position().z, -0.5f) << "right of a body facing +X is -Z";
}

TEST(PlayerJump, TakeOffOnGroundThenAShrinkingFlightStep) {
  player_rig r({0, 1, 0});
  configure_capsule(r);
  add_floor(r);
  for (int i = 0; i < 30; ++i) r.step();  // settle on the floor
  ASSERT_TRUE(r.mover->is_grounded());
  const float ground_y = r.player->transform().position().y;

  r.hold({key::Space});
  r.step();
  EXPECT_FLOAT_EQ(r.c->jump_speed, 0.3f);
  // The take-off step sets jump_speed to 0.3 but lifts the body by only about 0.1; moves of the
  // size of jump_speed begin with the next step.
  EXPECT_NEAR(r.player->transform().position().y - ground_y, 0.1f, 0.02f);
  r.step();
  ASSERT_FALSE(r.mover->is_grounded());
  EXPECT_NEAR(r.c->jump_speed, 0.29f, 1e-5);
  r.step();
  EXPECT_NEAR(r.c->jump_speed, 0.28f, 1e-5);
  // The moves add up to about 0.1 + 0.29 + 0.28 = 0.67, and gravity takes a part of that, hence
  // the lower bound of 0.5.
  EXPECT_GT(r.player->transform().position().y - ground_y, 0.5f);

  // Released: the step stops at once and keeps its value until the next take-off.
  r.hold({});
  const float held = r.c->jump_speed;
  for (int i = 0; i < 5; ++i) r.step();
  EXPECT_FLOAT_EQ(r.c->jump_speed, held);
}

TEST(PlayerJump, TheRiseStopsAtACeiling) {
  // A slab 2.5 m up: the capsule (1.8 m) has 0.7 m of room. Holding Space must not carry it through.
  player_rig r({0, 1, 0});
  configure_capsule(r);
  add_floor(r);
  auto& slab = r.t.w.create_object("slab");
  // Centred at 2.75 and 0.5 thick, the slab has its underside at 2.5.
  slab.transform().set_position({0, 2.75f, 0});
  slab.add_component<engine::box_collider>().size = {10, 0.5f, 10};
  for (int i = 0; i < 30; ++i) r.step();
  ASSERT_TRUE(r.mover->is_grounded());
  r.hold({key::Space});
  float highest = 0;
  for (int i = 0; i < 120; ++i) {
    r.step();
    // The peak falls somewhere within the 120 steps, so it is tracked throughout instead of being
    // read at the end.
    highest = std::max(highest, r.player->transform().position().y);
  }
  // The capsule's top (centre + 0.9) stays under the slab's bottom (2.5).
  EXPECT_LE(highest + 0.9f, 2.5f + 0.01f);
  EXPECT_LT(r.player->transform().position().y, 2.0f);
}

TEST(PlayerJump, FlightStepIsFlooredSoLateMovesAreMinus051) {
  // High above nothing: never grounded. The twin without Space falls by gravity alone, so the
  // difference between the two is the sum of the jump moves.
  player_rig jumper({0, 500, 0}), twin({0, 500, 0});
  jumper.hold({key::Space});
  float last_gap = 0;
  for (int k = 1; k <= 60; ++k) {
    jumper.step();
    twin.step();
    // Gravity pulls both bodies alike and cancels out in the difference, which leaves the sum of
    // the jump moves so far; subtracting the last gap gives this step's move.
    float gap = jumper.player->transform().position().y - twin.player->transform().position().y;
    float move = gap - last_gap;
    last_gap = gap;
    // jump_speed starts at 0 and loses 0.01 per step, so step 10 moves by -0.10. The move has the
    // wider tolerance because it comes from positions near 500, where neighbouring floats are
    // about 0.00003 apart. Steps 50 and 51, around the floor, are not checked.
    if (k <= 49) {
      EXPECT_NEAR(move, -0.01f * static_cast<float>(k), 2e-3) << "step " << k;
      EXPECT_NEAR(jumper.c->jump_speed, -0.01f * static_cast<float>(k), 1e-4);
    }
    // The stored value rests at -0.5 while the body moves by -0.51: the step is lowered by 0.01
    // and used before the floor is applied again.
    if (k >= 52) {
      EXPECT_NEAR(move, -0.51f, 2e-3) << "step " << k;
      EXPECT_FLOAT_EQ(jumper.c->jump_speed, -0.5f);
    }
  }
}

// A target in front of the camera: `body` carries a kinematic rigidbody, `part` (its child) the
// tagged collider.
struct use_target {
  // The object with the rigidbody, where levers and doors are called.
  engine::game_object* body;
  // The object with the collider and the tag, where the vehicle calls go.
  engine::game_object* part;
};

use_target add_target(player_rig& r, const std::string& tag, float distance = 3) {
  auto& body = r.t.w.create_object("target_body");
  body.transform().set_position(r.camera->transform().position() + vec3{0, 0, distance});
  auto& rb = body.add_component<engine::rigidbody>();
  // Keeps the target in place; gravity would otherwise pull it out of the ray.
  rb.is_kinematic = true;
  auto& part = r.t.w.create_object("target_part", &body);
  part.set_tag(tag);
  part.add_component<engine::box_collider>().size = {1, 1, 0.2f};
  return {&body, &part};
}

struct callees {
  calls_fakes::fake_lever* lever;
  calls_fakes::fake_door* door;
  calls_fakes::fake_equipment* eq;
  calls_fakes::fake_vehicle_enter* vehicle;
  calls_fakes::fake_8x8* eight;
};

// The initializers have to follow the order of the fields in callees.
callees add_callees(engine::game_object& o) {
  callees c{&o.add_component<calls_fakes::fake_lever>(), &o.add_component<calls_fakes::fake_door>(),
            &o.add_component<calls_fakes::fake_equipment>(), &o.add_component<calls_fakes::fake_vehicle_enter>(),
            &o.add_component<calls_fakes::fake_8x8>()};
  // Not a roster key, so the pickup is reported but not taken. The body then survives the step,
  // and the pointers returned here stay valid for the checks.
  c.eq->ID = "ak74";
  return c;
}

TEST(PlayerUse, RayDispatchesByTagToTheBodyOrTheColliderObject) {
  struct row {
    const char* tag;
    // Expected call counts per fake, named for the object that has to receive them; picked is the
    // number of pickup events.
    int body_lever, body_door, part_vehicle, part_8x8;
    std::size_t picked;
  };
  const row rows[] = {
      {"lever", 1, 0, 0, 0, 0},   {"metall_door", 0, 1, 0, 0, 0}, {"wood_door", 0, 1, 0, 0, 0},
      {"vehicle", 0, 0, 1, 0, 0}, {"8x8", 0, 0, 0, 1, 0},         {"eq", 0, 0, 0, 0, 1},
      {"Untagged", 0, 0, 0, 0, 0}, {"wood", 0, 0, 0, 0, 0},
  };
  for (const auto& k : rows) {
    SCOPED_TRACE(k.tag);
    player_rig r;
    auto t = add_target(r, k.tag);
    // Both objects get the full set of fakes, so a call sent to the wrong one is recorded there
    // instead of vanishing.
    auto on_body = add_callees(*t.body);
    auto on_part = add_callees(*t.part);
    r.step();
    r.hold({key::E});
    r.step();
    EXPECT_EQ(on_body.lever->inputs, k.body_lever);
    EXPECT_EQ(on_body.door->executes, k.body_door);
    EXPECT_EQ(on_part.vehicle->requests.size(), static_cast<std::size_t>(k.part_vehicle));
    EXPECT_EQ(on_part.eight->requests.size(), static_cast<std::size_t>(k.part_8x8));
    EXPECT_EQ(r.t.events("pickup").size(), k.picked);
    // Never the other object.
    EXPECT_EQ(on_part.lever->inputs + on_part.door->executes, 0);
    EXPECT_TRUE(on_body.vehicle->requests.empty() && on_body.eight->requests.empty());
    if (k.part_vehicle) {
      EXPECT_EQ(on_part.vehicle->requests[0].first, r.player);
    }
  }
}

TEST(PlayerUse, HeldEUsesEveryFixedStep) {
  player_rig r;
  auto t = add_target(r, "lever");
  auto& lever = t.body->add_component<calls_fakes::fake_lever>();
  r.step();
  r.hold({key::E});
  for (int i = 0; i < 5; ++i) r.step();
  // Holding the key is not treated as a single press: five steps make five calls.
  EXPECT_EQ(lever.inputs, 5);
  r.hold({});
  r.step();
  EXPECT_EQ(lever.inputs, 5);
}

TEST(PlayerUse, MissingCalleeOrNothingHitDoesNothing) {
  for (const char* tag : {"lever", "metall_door", "eq", "vehicle", "8x8"}) {
    SCOPED_TRACE(tag);
    player_rig r;
    // The tag matches but no fake is attached, so the ray hits something that has nothing to call.
    auto t = add_target(r, tag);
    r.hold({key::E});
    r.step();
    r.step();
    EXPECT_TRUE(r.t.events("log").empty());
    EXPECT_FALSE(t.body->destroy_pending());
  }
  player_rig empty;
  empty.hold({key::E});
  empty.step();
  EXPECT_TRUE(empty.t.events("log").empty());
}

TEST(PlayerUse, PickupIsDestroyedOnlyWhenTaken) {
  for (bool taken : {false, true}) {
    SCOPED_TRACE(taken);
    player_rig r;
    const char* key = taken ? "Assault57" : "ak74";  // a roster key, a key no rule knows
    auto t = add_target(r, "eq");
    t.body->add_component<calls_fakes::fake_equipment>().ID = key;
    // Starting from true shows the clearing: for the key that isn't taken, the flag has to end up
    // false.
    r.c->destroy = true;  // cleared before each pickup
    r.hold({key::E});
    r.step();
    const auto picked = r.t.events("pickup");
    ASSERT_EQ(picked.size(), 1u);
    EXPECT_EQ(picked[0]["key"], key);
    EXPECT_EQ(r.c->destroy, taken);
    // One comparison covers both cases: the body must be gone when taken is true and still be
    // found when it is false.
    EXPECT_EQ(r.t.w.find("target_body") == nullptr, taken);
  }
}

TEST(PlayerUse, RaySkipsTheMaskedLayers) {
  player_rig r;
  auto near_target = add_target(r, "lever", 2);
  // The layer is set on the part, which has the collider, and not on the body.
  near_target.part->set_layer(9);
  auto& near_lever = near_target.body->add_component<calls_fakes::fake_lever>();
  auto far_target = add_target(r, "lever", 4);
  auto& far_lever = far_target.body->add_component<calls_fakes::fake_lever>();
  // Listed layers are passed over, so the ray goes through the target at distance 2 and reaches
  // the one at 4.
  r.c->mask = engine::layer_mask::of(9);
  r.hold({key::E});
  r.step();
  EXPECT_EQ(near_lever.inputs, 0);
  EXPECT_EQ(far_lever.inputs, 1);
}

TEST(PlayerUse, BoardingPassesTheFirstActiveSkin) {
  player_rig r;
  // Names and nesting matter: the skins are looked up under the player as
  // "Vandrel_FPS/charakters", and a skin's index is its place among that folder's children.
  auto& model = r.t.w.create_object("Vandrel_FPS", r.player);
  auto& folder = r.t.w.create_object("charakters", &model);
  auto& s0 = r.t.w.create_object("s0", &folder);
  r.t.w.create_object("s1", &folder);
  r.t.w.create_object("s2", &folder);
  s0.set_active(false);
  auto t = add_target(r, "8x8");
  auto& eight = t.part->add_component<calls_fakes::fake_8x8>();
  r.hold({key::E});
  r.step();
  ASSERT_EQ(eight.requests.size(), 1u);
  // s0 is inactive, so s1 at index 1 is the first active skin.
  EXPECT_EQ(eight.requests[0].second, 1);
  EXPECT_EQ(r.c->skin_folder.get(), &folder);
  // No skin active: the last index stands.
  for (auto* ch : folder.children()) ch->set_active(false);
  // E is still held, so this step boards a second time.
  r.step();
  ASSERT_EQ(eight.requests.size(), 2u);
  // The 1 is left from the boarding before; it is neither a reset to 0 nor the index of the last
  // child, which would be 2.
  EXPECT_EQ(eight.requests[1].second, 1);
}

}  // namespace
