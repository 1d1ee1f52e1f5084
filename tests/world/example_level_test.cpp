#include <gtest/gtest.h>

#include "game/world/destroy_object.h"
#include "game/world/door.h"
#include "game/world/find_destory_able_props.h"
#include "game/world/recyle_inst.h"
#include "game/world/shoot_handle.h"
#include "platform/level/loader.h"
#include "platform/physics/hinge_joint.h"
#include "platform/physics/physics_world.h"
#include "world/world_fixture.h"

namespace {

std::string faults(const engine::load_result& r) {
  std::string s;
  for (auto& f : r.faults) s += f.text() + "\n";
  return s;
}

::testing::AssertionResult load_example(testing_support::test_world& t) {
  auto r = engine::load_level(t.w, "levels/example.json");
  if (r.ok) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << faults(r);
}

TEST(ExampleLevel, WorldPartLoadsAndIsWired) {
  testing_support::test_world t;
  ASSERT_TRUE(load_example(t));
  t.frames(1);
  auto* rycle = t.w.find_with_tag("rycle");
  ASSERT_NE(rycle, nullptr);
  auto* pool = rycle->get_component<game::recyle_inst>();
  ASSERT_NE(pool, nullptr);
  for (auto* p : {&pool->stone_particles, &pool->dirt_particles, &pool->wood_particles, &pool->metall_particles,
                  &pool->glass_particles, &pool->blood_particle, &pool->blood_decals}) {
    ASSERT_FALSE(p->empty());
    for (auto& e : *p) EXPECT_TRUE(e);
  }
  auto* q = t.w.find("shoot_handle");
  ASSERT_NE(q, nullptr);
  auto* sh = q->get_component<game::shoot_handle>();
  ASSERT_NE(sh, nullptr);
  EXPECT_EQ(sh->recyle_particles_performance.get(), rycle);
  auto* reg = game::find_blast_registry(t.w);
  ASSERT_NE(reg, nullptr);
  // The blast registry holds every wooden prop and every fuel can the level placed.
  auto holds = [](const std::vector<engine::object_ref>& list, const std::vector<engine::game_object*>& tagged) {
    std::vector<const engine::game_object*> held;
    for (auto& r : list) held.push_back(r.get());
    return held == std::vector<const engine::game_object*>(tagged.begin(), tagged.end());
  };
  EXPECT_FALSE(reg->objs_4.empty());
  EXPECT_FALSE(reg->objs_6.empty());
  EXPECT_TRUE(holds(reg->objs_4, t.w.find_all_with_tag("wood")));
  EXPECT_TRUE(holds(reg->objs_6, t.w.find_all_with_tag("petrol")));
  // The straight-start can goes off by itself and stays; the level runs without faults.
  t.run(3.0f);
  auto* can = t.w.find("fuel_can_2");
  ASSERT_NE(can, nullptr);
  for (auto& e : t.events("log")) ADD_FAILURE() << e.dump();
  int bangs = 0;
  for (auto& e : t.events("sound")) bangs += e["clip"] == "explosion";
  EXPECT_GE(bangs, 1);
}

// A player walking up to the wooden door looks at its wood, not its glass insert: the use action
// answers "wood_door" only, so an insert at eye height would make E do nothing.
TEST(ExampleLevel, WoodenDoorShowsWoodAtEyeHeight) {
  testing_support::test_world t;
  ASSERT_TRUE(load_example(t));
  t.frames(1);
  auto* cam = t.w.find_path("Vandrel_FPS_prefab/aim_bone/cam");
  ASSERT_NE(cam, nullptr);
  const float eye = cam->transform().position().y;
  engine::raycast_hit hit;
  ASSERT_TRUE(t.w.physics().raycast({-2, eye, 8}, {0, 0, 1}, 5, hit));
  ASSERT_NE(hit.object, nullptr);
  EXPECT_EQ(hit.object->tag(), "wood_door") << "at eye height " << eye;
}

// The wooden door swings on its motor; once the shots burst it, its leaf (collider, renderer and
// hinge gone, rigid body kept) stays where it stood instead of falling out of the world.
TEST(ExampleLevel, WoodenDoorSwingsAndItsBurstLeafStaysPut) {
  {
    testing_support::test_world t;
    ASSERT_TRUE(load_example(t));
    ASSERT_NE(t.w.find("wood_door"), nullptr);
    auto* swing = t.w.find("wood_door")->get_component<game::door>();
    t.frames(1);
    swing->door_execute();
    t.run(0.5f);
    EXPECT_GT(std::abs(swing->Motor_door->angle()), 20.0f);
  }
  testing_support::test_world t;
  ASSERT_TRUE(load_example(t));
  auto* leaf = t.w.find("wood_door");
  ASSERT_NE(leaf, nullptr);
  const auto start = leaf->transform().position();
  t.run(6.0f);
  ASSERT_LT(leaf->get_component<game::destroy_object>()->strenght, 0) << "the test shooter bursts it";
  EXPECT_EQ(leaf->get_component<engine::hinge_joint>(), nullptr);
  EXPECT_LT(distance(leaf->transform().position(), start), 0.1f);
}

TEST(ExampleLevel, CursorOutsideItsPoolIsALevelFault) {
  testing_support::test_world t;
  const std::string text = R"({"objects": [{"name": "rycle", "tag": "rycle",
    "components": [{"type": "recyle_inst", "stone_particles": ["@./a"], "stone_particles_count": 2}],
    "children": [{"name": "a"}]}]})";
  auto r = engine::load_level_text(t.w, text, "pool.json", ".");
  ASSERT_FALSE(r.ok);
  ASSERT_EQ(r.faults.size(), 1u);
  EXPECT_EQ(r.faults[0].object, "objects/rycle");
  EXPECT_EQ(r.faults[0].field, "stone_particles_count");
  EXPECT_NE(r.faults[0].text().find("outside 1..1"), std::string::npos) << r.faults[0].text();
}

}  // namespace
