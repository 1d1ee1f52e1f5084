/*
 * Fires shots through a small simulated world and checks what each kind of surface answers: which
 * particle pools play, how hard a loose body is pushed, and what props, doors, levers and hit
 * zones do. A scene is built first, one frame is run to start it, then shots are queued and the
 * next frame resolves them. Results come mostly from the event lines the world gathers, so tests
 * clear those lines before the shots they want to count. Pushes show up one step later, as a
 * change in the target's velocity.
 */
#include <gtest/gtest.h>

#include "game/subsystem_calls.h"
#include "game/world/destory_simple.h"
#include "game/world/destroy_object.h"
#include "game/world/door.h"
#include "game/world/petrol_can.h"
#include "game/world/physics_api.h"
#include "game/world/shoot_handle.h"
#include "world/world_fixture.h"

namespace {

using engine::vec3;

/// Stands in for a rabbit's hit zone: records the damage and how many effects had played by then.
struct hit_zone : engine::component, game::bunny_damage_target {
  std::vector<int> hits;
  std::vector<std::size_t> effects_before;
  // Has to point at the scene's event lines before the first hit, because take_dmg reads through
  // it.
  std::vector<std::string>* lines = nullptr;
  void take_dmg(int dmg) override {
    hits.push_back(dmg);
    std::size_t n = 0;
    // Counts by searching the raw text, each match adding 1, so the number covers only effects
    // written since the lines were last cleared.
    for (auto& l : *lines) n += l.find("\"event\":\"effect\"") != std::string::npos;
    effects_before.push_back(n);
  }
  void Burn_me() override {}
  bool is_head_zone() const override { return false; }
};

constexpr float dt = 0.02f;  // one fixed step per frame

/// A shot queue, an effect pool and a target box 5 m ahead of the origin (its face at z = 4.5).
struct shot_scene {
  testing_support::test_world t;
  // These three point at objects made in t.w, so they are good only as long as t; target stays
  // null until make_target runs.
  game::shoot_handle* queue = nullptr;
  game::recyle_inst* pool = nullptr;
  engine::game_object* target = nullptr;

  shot_scene() {
    pool = &world_testing::make_pool(t.w, 8);  // long enough that no request plays a pair
    auto& q = t.w.create_object("shoot_handle");
    queue = &q.add_component<game::shoot_handle>();
  }
  /// The target: a unit box at (0, 0, 5); a loose body (no gravity, mass 1) when `loose`.
  engine::game_object& make_target(const std::string& tag, bool loose) {
    auto& o = t.w.create_object("target");
    o.set_tag(tag);
    o.transform().set_position({0, 0, 5});
    o.add_component<engine::box_collider>();
    if (loose) {
      auto& rb = o.add_component<engine::rigidbody>();
      rb.use_gravity = false;
      rb.mass = 1;
    }
    target = &o;
    return o;
  }
  void start() { t.frames(1, dt); }
  /// Registers one shot straight ahead and runs the frame that resolves it and the step that
  /// applies its pushes.
  void fire(int dmg) {
    // Drops earlier events, so after several calls pools() and events() report the last shot
    // alone.
    t.lines.clear();
    queue->register_shoot({0, 0, 0}, {0, 0, 1}, dmg);
    t.frames(2, dt);
  }
  // Pool names in the order played, repeats kept: a surface that answers twice gives the same name
  // twice.
  std::vector<std::string> pools() const {
    std::vector<std::string> out;
    for (auto& [pool_name, obj] : world_testing::effects(t)) out.push_back(pool_name);
    return out;
  }
  // Needs make_target first. A target without a rigidbody reads as 0, which lets static and loose
  // rows share one check.
  float pushed() const {
    auto* rb = target->get_component<engine::rigidbody>();
    return rb ? rb->velocity().z : 0.0f;
  }
};

/// Velocity change of the unit-mass target after one step of an explosion-style force of strength
/// `s` and radius `r` centred at the hit point (0.5 m before the body's centre).
float push_of(float s, float r) { return s * (1 - 0.5f / r) * dt; }

struct row_case {
  const char* name;
  const char* tag;
  bool loose;
  int dmg;
  std::vector<std::string> effects;
  // For example push_of(2, 10) is 2 * (1 - 0.05) * 0.02 = 0.038.
  float push;  // expected velocity change along +z
};

// GoogleTest finds this overload by argument type and prints the row's name in failure messages
// instead of its raw bytes.
void PrintTo(const row_case& c, std::ostream* os) { *os << c.name; }

class SurfaceTable : public ::testing::TestWithParam<row_case> {};

// Rows whose answer is the effect and the push alone.
TEST_P(SurfaceTable, EffectAndPush) {
  const auto& c = GetParam();
  shot_scene s;
  s.make_target(c.tag, c.loose);
  s.start();
  s.fire(c.dmg);
  EXPECT_EQ(s.pools(), c.effects);
  // A fixed 0.001 plus 2% of the expected value: the fixed part keeps the rows that expect 0 from
  // needing an exact match, and 0.038 is allowed to be off by about 0.0018.
  EXPECT_NEAR(s.pushed(), c.push, 1e-3f + 0.02f * std::abs(c.push));
  auto shots = s.t.events("shot");
  // Asserted rather than expected, since the lines below index the first event.
  ASSERT_EQ(shots.size(), 1u);
  EXPECT_EQ(shots[0]["damage"], c.dmg);
  EXPECT_EQ(shots[0]["tag"], c.tag);
  EXPECT_EQ(shots[0]["hit"], "target");
}

// The loose metall rows pin the push strength at 0 for damage 9 and 2 for damage 25, in line with
// a tenth of the damage cut to a whole number. The row names become part of the test names, so
// they must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Rows, SurfaceTable,
    ::testing::Values(
        row_case{"stone", "stone", false, 30, {"stone_particles"}, 0},
        row_case{"untagged_as_stone", "Untagged", true, 30, {"stone_particles"}, 0},
        row_case{"dirt", "dirt", false, 30, {"dirt_particles"}, 0},
        row_case{"metall_9_pushes_0", "metall", true, 9, {"metall_particles"}, 0},
        row_case{"metall_25_pushes_2", "metall", true, 25, {"metall_particles"}, push_of(2, 10)},
        row_case{"metall_static", "metall", false, 25, {"metall_particles"}, 0},
        row_case{"wood_without_prop", "wood", true, 40, {"wood_particles"}, 0},
        row_case{"player", "Player", true, 40, {}, 0},
        row_case{"pickup", "eq", true, 40, {}, 0},
        row_case{"eight_wheeler", "8x8", true, 40, {}, 0},
        row_case{"fireball", "fireball", true, 40, {}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Shots, EffectsPlayAtTheHitPointFacingTheShooter) {
  shot_scene s;
  s.make_target("Untagged", false);
  s.start();
  s.t.lines.clear();
  // The ray drops 0.2 per metre, so at z = 4.5 it is at y = 1 - 0.9 = 0.1, still on the box's
  // face.
  s.queue->register_shoot({0, 1, 0}, {0, -0.2f, 1}, 10);
  s.t.frames(1, dt);
  auto fx = s.t.events("effect");
  ASSERT_EQ(fx.size(), 1u);
  EXPECT_EQ(fx[0]["pool"], "stone_particles");
  const float pz = fx[0]["position"][2];
  EXPECT_NEAR(pz, 4.5f, 1e-3f);
  // Facing = start - hit point: back up the ray.
  EXPECT_NEAR(fx[0]["facing"][2].get<float>(), -pz, 1e-3f);
  EXPECT_NEAR(fx[0]["facing"][1].get<float>(), 0.2f * pz, 1e-3f);
  auto* el = s.pool->stone_particles[0].get();
  // The facing is about (0, 0.9, -4.5), which normalises to a z near -0.98.
  EXPECT_LT(el->transform().forward().z, -0.9f);
}

TEST(Shots, BodyHurtsTheHitZoneFirstThenBleeds) {
  shot_scene s;
  auto& o = s.make_target("body", false);
  auto& zone = o.add_component<hit_zone>();
  zone.lines = &s.t.lines;
  s.start();
  s.fire(35);
  ASSERT_EQ(zone.hits, std::vector<int>{35});
  // A single 0 means the damage arrived while no effect line had yet been written for this shot.
  EXPECT_EQ(zone.effects_before, std::vector<std::size_t>{0});
  EXPECT_EQ(s.pools(), std::vector<std::string>{"blood_particle"});
}

TEST(Shots, PetrolSparksThenSetsTheCanOff) {
  shot_scene s;
  auto& o = s.make_target("petrol", false);
  auto& can = o.add_component<game::petrol_can>();
  auto& bang = s.t.w.create_template("bang");
  bang.add_component<engine::audio_source>();
  can.Audio_on = &bang;
  can.explosion = world_testing::clip("explosion");
  s.start();
  // Kept because the can is expected to be destroyed, after which o and can must not be used; the
  // reference turns false instead.
  engine::object_ref can_ref(&o);
  s.fire(5);
  EXPECT_EQ(s.pools(), std::vector<std::string>{"metall_particles"});
  EXPECT_EQ(s.t.events("sound").size(), 2u) << "the sparks' sound and the bang";
  EXPECT_FALSE(can_ref);
}

TEST(Shots, GlassWithAPropBreaksAtOnceWhateverTheDamage) {
  shot_scene s;
  auto& o = s.make_target("glass", true);
  auto& pane = o.add_component<game::destory_simple>();
  // Far above the damage of 7, so the break cannot come from health running out.
  pane.current_health = 1000;
  s.start();
  engine::object_ref pane_ref(&o);
  s.t.lines.clear();
  s.queue->register_shoot({0, 0, 0}, {0, 0, 1}, 7);
  s.t.frames(1, dt);
  EXPECT_EQ(s.pools(), std::vector<std::string>{"glass_particles"});
  EXPECT_FALSE(pane_ref) << "Destroyy() breaks it at once";
}

TEST(Shots, GlassPaneWithoutPropIsPushedWithTheFullDamageRadius20) {
  shot_scene s;
  s.make_target("glass", true);
  s.start();
  s.fire(20);
  EXPECT_EQ(s.pools(), std::vector<std::string>{"glass_particles"});
  // Expects 20 * 0.975 * 0.02 = 0.39 with a tolerance of 0.0078. A radius of 10 would give 0.38
  // and fail, so the check tells the two radii apart.
  EXPECT_NEAR(s.pushed(), push_of(20, 20), 0.02f * push_of(20, 20));
}

TEST(Shots, WoodPropIsPushedWithTheFullDamageAndLosesHealth) {
  shot_scene s;
  auto& o = s.make_target("wood", true);
  auto& crate = o.add_component<game::destory_simple>();
  crate.current_health = 100;
  s.start();
  s.fire(30);
  EXPECT_EQ(s.pools(), std::vector<std::string>{"wood_particles"});
  EXPECT_EQ(crate.current_health, 70);
  // Strength 30 gives 0.57, whereas the table's wood row, which has no prop, expects no push at
  // all.
  EXPECT_NEAR(s.pushed(), push_of(30, 10), 0.02f * push_of(30, 10));
  auto dmg = s.t.events("damage");
  ASSERT_EQ(dmg.size(), 1u);
  // The damage event carries the health left, 100 - 30, not the damage dealt.
  EXPECT_EQ(dmg[0]["value"], 70);
}

// A prop broken by the first shot of a pass is removed at the end of the frame, colliders included:
// the later shots of the same pass still hit it and break it again.
TEST(Shots, PropBrokenEarlyInAPassStillTakesTheLaterShots) {
  shot_scene s;
  auto& o = s.make_target("wood", true);
  auto& crate = o.add_component<game::destory_simple>();
  crate.current_health = 10;
  crate.break_sound = world_testing::clip("crate_break");
  crate.destroy_colliders.emplace_back(&o);
  s.start();
  s.t.lines.clear();
  for (int i = 0; i < 3; ++i) s.queue->register_shoot({0, 0, 0}, {0, 0, 1}, 30);
  s.t.frames(1, dt);
  int breaks = 0;
  // Filtered by clip, because effects can add sound events of their own.
  for (auto& e : s.t.events("sound")) breaks += e["clip"] == "crate_break";
  EXPECT_EQ(breaks, 3);
  EXPECT_EQ(s.t.events("shot").size(), 3u);
}

TEST(Shots, LeverOnTheHitBodyIsThrownWithoutEffect) {
  shot_scene s;
  auto& body = s.t.w.create_object("lever_body");
  body.transform().set_position({0, 0, 5});
  auto& rb = body.add_component<engine::rigidbody>();
  rb.is_kinematic = true;
  auto& l = body.add_component<game::lever>();
  // The tag and collider sit on the child while the lever and rigidbody sit on the parent, so the
  // lever has to be reached through the body that was hit.
  auto& handle = s.t.w.create_object("handle", &body);
  handle.set_tag("lever");
  handle.add_component<engine::box_collider>();
  s.start();
  s.t.lines.clear();
  s.queue->register_shoot({0, 0, 0}, {0, 0, 1}, 10);
  s.t.frames(1, dt);
  EXPECT_TRUE(l.door_status);
  EXPECT_TRUE(s.pools().empty());
}

TEST(Shots, DoorGlassInsertLowersOnlyTheGlass) {
  shot_scene s;
  auto& door_obj = s.t.w.create_object("door");
  auto& d = door_obj.add_component<game::destroy_object>();
  d.is_door = true;
  d.strenght = 100;
  // Both strengths start equal, so lowering the wrong one would show.
  d.glass_strenght = 100;
  auto& insert = s.make_target("wood_door_glass", false);
  // The insert is no child of the door; aim_object is its only link to it.
  insert.add_component<game::to_parent_connect>().aim_object = &door_obj;
  s.start();
  s.fire(40);
  EXPECT_EQ(s.pools(), std::vector<std::string>{"glass_particles"});
  EXPECT_EQ(d.glass_strenght, 60);
  EXPECT_EQ(d.strenght, 100);
}

TEST(Shots, UnhingedWoodenDoorAnswersAgainAsWood) {
  shot_scene s;
  auto& o = s.make_target("wood_door", true);
  o.add_component<engine::hinge_joint>();
  auto& d = o.add_component<game::destroy_object>();
  d.is_door = true;
  d.strenght = 10;
  s.start();
  s.fire(50);
  EXPECT_EQ(o.tag(), "wood");
  // The first effect answers the door tag, the second the new wood tag. The extra parentheses keep
  // the macro from splitting its arguments at the comma inside the braces.
  EXPECT_EQ(s.pools(), (std::vector<std::string>{"wood_particles", "wood_particles"}));
  // One push of strength 5, about 0.095, although the damage is 50.
  EXPECT_NEAR(s.pushed(), push_of(5, 10), 0.02f * push_of(5, 10));
}

TEST(Shots, UnhingedMetalDoorAnswersTwiceInOneShot) {
  shot_scene s;
  auto& o = s.make_target("metall_door", true);
  o.add_component<engine::hinge_joint>();
  auto& d = o.add_component<game::destroy_object>();
  d.is_door = true;
  d.strenght = 10;
  s.start();
  s.fire(50);
  EXPECT_EQ(o.tag(), "metall");
  EXPECT_EQ(s.pools(), (std::vector<std::string>{"metall_particles", "metall_particles"}));
  // Here both answers push, so the velocity is twice 0.095, or 0.19.
  EXPECT_NEAR(s.pushed(), 2 * push_of(5, 10), 0.02f * 2 * push_of(5, 10));
  // The second answer adds no damage event: the door's strength is lowered once per shot.
  EXPECT_EQ(s.t.events("damage").size(), 1u);
}

TEST(Shots, WoodenDoorOfStrength300BreaksOnTheFourthHitOf100) {
  shot_scene s;
  auto& o = s.make_target("wood_door", true);
  auto& d = o.add_component<game::destroy_object>();
  d.is_door = true;
  d.break_able = true;
  d.strenght = 300;
  auto& debris = s.t.w.create_object("debris");
  // Starts inactive so that its activation marks the moment the door breaks.
  debris.set_active(false);
  d.break_pieces.emplace_back(&debris);
  s.start();
  for (int i = 0; i < 3; ++i) s.fire(100);
  // Three hits bring the strength to exactly 0, which does not yet break the door; the next hit
  // does.
  EXPECT_EQ(d.strenght, 0);
  EXPECT_FALSE(debris.active_self());
  s.fire(100);
  EXPECT_TRUE(debris.active_self());
  EXPECT_EQ(o.tag(), "wood_door") << "a bursting door keeps its tag";
}

TEST(Shots, MaskedLayersAndEmptySkyHitNothing) {
  shot_scene s;
  auto& o = s.make_target("stone", false);
  o.set_layer(8);
  // The mask names layers that shots pass through, not the ones they can hit.
  s.queue->mask = engine::layer_mask::of(8);
  s.start();
  s.fire(10);
  EXPECT_TRUE(s.pools().empty());
  auto shots = s.t.events("shot");
  ASSERT_EQ(shots.size(), 1u);
  // A miss still writes a shot event, with a null hit.
  EXPECT_TRUE(shots[0]["hit"].is_null());
  s.t.lines.clear();
  s.queue->register_shoot({0, 0, 0}, {0, 1, 0}, 10);  // into the sky
  s.queue->register_shoot({0, 0, 0}, {0, 0, 0}, 10);  // no direction at all
  s.t.frames(1, dt);
  EXPECT_TRUE(s.pools().empty());
  EXPECT_EQ(s.t.events("shot").size(), 2u);
}

TEST(Shots, TenShotsInOneFrameResolveInOrderAndEmptyTheQueue) {
  shot_scene s;
  s.make_target("stone", false);
  s.start();
  // Read before the shots are queued: an equal capacity afterwards shows that ten shots fit
  // without growing the buffer and that emptying the queue keeps it.
  const std::size_t capacity = s.queue->added_shoots.capacity();
  s.t.lines.clear();
  // The damage doubles as a serial number, so the order of the events can be checked below.
  for (int i = 1; i <= 10; ++i) s.queue->register_shoot({0, 0, 0}, {0, 0, 1}, i);
  EXPECT_EQ(s.queue->added_shoots.size(), 10u) << "registering resolves nothing";
  EXPECT_TRUE(s.t.events("shot").empty());
  s.t.frames(1, dt);
  auto shots = s.t.events("shot");
  ASSERT_EQ(shots.size(), 10u);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(shots[static_cast<std::size_t>(i)]["damage"], i + 1);
  EXPECT_TRUE(s.queue->added_shoots.empty());
  EXPECT_EQ(s.queue->added_shoots.capacity(), capacity);
  s.t.lines.clear();
  s.t.frames(1, dt);
  EXPECT_TRUE(s.t.events("shot").empty()) << "a frame without shots does nothing";
}

}  // namespace
