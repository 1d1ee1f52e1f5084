// Hit zones: body hits, the head's doubling and wear, head breaks before and after death, flames,
// and the spawner's three rabbits per press on every fixed step.
#include <gtest/gtest.h>

#include "game/enemies/bunny_spawn.h"
#include "game/world/shoot_handle.h"
#include "enemies/rabbit_fixture.h"
#include "platform/input/input.h"
#include "platform/level/loader.h"
#include "platform/runtime/world_driver.h"

namespace {

using namespace rabbit_testing;

// The last two arguments of rabbit() are its health and the head's durability. A body hit takes
// its damage once, while a head hit takes double from both numbers: 5 on the head lowers health
// from 15 to 5 and durability from 100 to 90.
TEST(HitZones, BodyPassesDamageHeadDoublesAndWears) {
  rabbit_scene t;
  auto r = t.rabbit("bunny", {0, 0, 0}, 25, 100);
  t.step();
  r.body_zone->take_dmg(10);
  EXPECT_EQ(r.bunny->health, 15);
  r.head_zone->take_dmg(5);
  EXPECT_EQ(r.bunny->health, 5);
  EXPECT_EQ(r.head_zone->head_break_force, 90);
  auto dmg = t.events("damage");
  // One event for the body hit and two for the head hit, first the wear on the head and then the
  // damage passed on to the rabbit.
  ASSERT_EQ(dmg.size(), 3u);
  EXPECT_EQ(dmg[0]["object"], "bunny");
  EXPECT_EQ(dmg[0]["zone"], "bunny/body");
  EXPECT_EQ(dmg[1]["component"], "bunny_receive_dmg.head_break_force");
  EXPECT_EQ(dmg[1]["rabbit"], "bunny");
  EXPECT_EQ(dmg[2]["zone"], "bunny/head");
  EXPECT_EQ(dmg[2]["amount"], 10);
}

// Wear is twice the hit and the head holds at exactly 0: 50 takes 100 to 0 and leaves it whole,
// and a further 1 takes it to -2 and breaks it. In the last row a hit of 20 costs 40, so health 39
// ends at -1 and the rabbit dies as well.
TEST(HitZones, HeadBreaksStrictlyBelowZeroDurability) {
  struct row {
    int force, health;
    std::vector<int> hits;
    int force_after, health_after;
    bool broken, died;
  } rows[] = {
      {100, 500, {50}, 0, 400, false, false},
      {100, 500, {50, 1}, -2, 398, true, false},
      {30, 500, {20}, -10, 460, true, false},
      {30, 39, {20}, -10, -1, true, true},  // dies headless in the same call
  };
  for (auto& row : rows) {
    rabbit_scene t;
    auto r = t.rabbit("bunny", {0, 0, 0}, row.health, row.force);
    t.step();
    for (int h : row.hits) r.head_zone->take_dmg(h);
    EXPECT_EQ(r.head_zone->head_break_force, row.force_after);
    EXPECT_EQ(r.bunny->health, row.health_after);
    EXPECT_EQ(r.bunny->already_died, row.died);
    // A break swaps three objects together: the headless model and the loose head parts appear
    // while the whole skin is hidden.
    EXPECT_EQ(r.headless->active_self(), row.broken);
    EXPECT_EQ(r.head_parts->active_self(), row.broken);
    EXPECT_EQ(r.skin->active_self(), !row.broken);
    EXPECT_EQ(t.bunny_actions("head_break").size(), row.broken ? 1u : 0u);
    // The lookups wait for one more step, so they do not require the components to vanish within
    // the call that broke the head.
    t.step();
    // A broken head's collider and zone are gone: later hits and blasts find nothing there.
    EXPECT_EQ(r.head->get_component<game::bunny_receive_dmg>() == nullptr, row.broken);
    EXPECT_EQ(r.head->get_component<engine::box_collider>() == nullptr, row.broken);
  }
}

// Death freezes health at -1, so neither the body hit of 50 nor the head hits change it. The head
// goes on wearing from 30 to 10 to -10 and breaks on the dead rabbit, without a second death being
// reported.
TEST(HitZones, AfterDeathOnlyTheHeadStillWearsAndBreaks) {
  rabbit_scene t;
  auto r = t.rabbit("bunny", {0, 0, 0}, 5, 30);
  t.step();
  r.body_zone->take_dmg(6);
  ASSERT_TRUE(r.bunny->already_died);
  r.body_zone->take_dmg(50);
  EXPECT_EQ(r.bunny->health, -1);
  r.head_zone->take_dmg(10);
  EXPECT_EQ(r.head_zone->head_break_force, 10);
  EXPECT_EQ(r.bunny->health, -1);
  r.head_zone->take_dmg(10);
  EXPECT_EQ(r.head_zone->head_break_force, -10);
  EXPECT_TRUE(r.headless->active_self());
  EXPECT_EQ(r.bunny->health, -1);
  EXPECT_EQ(t.bunny_actions("death").size(), 1u);
}

TEST(HitZones, FlameIgnitesThenDealsItsHundredThroughTheZone) {
  for (bool head : {false, true}) {
    rabbit_scene t;
    auto r = t.rabbit("bunny", {0, 0, 0}, 1000);
    t.step();
    auto* zone = head ? r.head_zone : r.body_zone;
    // Called through the base type, so the test covers the interface that flames use and not just
    // the zone's own methods.
    game::bunny_damage_target& target = *zone;  // as flames reach it
    target.Burn_me();
    target.take_dmg(100);
    EXPECT_TRUE(r.bunny->in_burning);
    // No step runs after the ignition, so no burn damage is mixed in: the 100 arrives once through
    // the body and doubled through the head.
    EXPECT_EQ(r.bunny->health, head ? 800 : 900);
  }
  rabbit_scene t;  // a zone without its rabbit: nothing
  auto r = t.rabbit("bunny", {0, 0, 0});
  // Cleared before the first step, so the zone also has to get through its start without a rabbit.
  r.body_zone->bunny_main = nullptr;
  t.step();
  r.body_zone->Burn_me();
  r.body_zone->take_dmg(10);
  EXPECT_FALSE(r.bunny->in_burning);
  EXPECT_EQ(r.bunny->health, 100);
}

TEST(HitZones, ShotsReachTheZoneTheyHit) {
  rabbit_scene t;
  auto r = t.rabbit("bunny", {0, 0, 0}, 100, 100);
  auto& q = t.w.create_object("shoot_handle").add_component<game::shoot_handle>();
  t.step();
  // The two shots differ only in height, 0.3 for the body and 0.7 for the head. Together they cost
  // 10 + 20 = 30 health, and the head shot wears 20 off the durability.
  q.register_shoot({0, 0.3f, -5}, {0, 0, 1}, 10);   // body
  q.register_shoot({0, 0.7f, -5}, {0, 0, 1}, 10);   // head
  // Registering only queues a shot; the steps have to run before its effect can be checked.
  t.step(2);
  EXPECT_EQ(r.bunny->health, 70);
  EXPECT_EQ(r.head_zone->head_break_force, 80);
}

// --- spawner ---------------------------------------------------------------------------------

struct spawn_scene : rabbit_scene {
  game::bunny_spawn* spawner = nullptr;
  engine::game_object* tpl = nullptr;
  explicit spawn_scene(int points) {
    tpl = &w.create_template("killer_bunny");
    auto& s = w.create_object("spawner");
    // The points are children placed in local space, so this turn moves them too: local (4i, 0,
    // 10) ends up at (10, 0, -4i) from the spawner.
    s.transform().set_rotation(engine::quat::euler(0, 90, 0));
    for (int i = 0; i < points; ++i)
      w.create_object("point_" + std::to_string(i), &s).transform().set_local_position({float(i) * 4, 0, 10});
    spawner = &s.add_component<game::bunny_spawn>();
    spawner->killer_bunny = tpl;
  }
  int rabbits() const {
    // Copies are named with a number after a space, as in "killer_bunny 30"; the trailing space in
    // the prefix keeps a plain "killer_bunny" out of the count.
    int n = 0;
    for (auto* o : w.roots()) n += o->name().rfind("killer_bunny ", 0) == 0;
    return n;
  }
};

/// Feeds one press of T to the next frame.
struct press_t : engine::input_source {
  bool pressed = false;
  void feed(engine::input_state& in, double) override {
    // The key is down on the first feed and up on each later one, so one instance gives a single
    // press.
    in.set_key(engine::key::T, !pressed);
    pressed = true;
  }
};

TEST(BunnySpawn, OnePressSpawnsThreePerFixedStepOfItsFrame) {
  // dt against the 20 ms fixed step: no step, one step, two steps in the frame of the press.
  struct row {
    float frame_dt;
    int rabbits;
  } rows[] = {{0.01f, 0}, {0.02f, 3}, {0.04f, 6}};
  for (auto [frame_dt, expected] : rows) {
    spawn_scene t(3);
    t.step();  // starts, and leaves the fixed-step clock at a whole step
    press_t press;
    engine::world_driver::set_input_source(t.w, &press);
    t.w.frame(frame_dt);
    // The world outlives the local press, so the driver must let go of the pointer before this
    // loop pass ends.
    engine::world_driver::set_input_source(t.w, nullptr);
    EXPECT_EQ(t.rabbits(), expected) << frame_dt;
    EXPECT_EQ(t.spawner->spawned, expected);
  }
}

TEST(BunnySpawn, CopiesStandOnSpawnPointsWithTheSpawnersRotation) {
  spawn_scene t(2);
  t.step();
  for (int i = 0; i < 10; ++i) t.spawner->spawn_three();
  EXPECT_EQ(t.rabbits(), 30);
  for (auto* o : t.w.roots()) {
    if (o->name().rfind("killer_bunny ", 0) != 0) continue;
    const vec3 p = o->transform().position();
    // Either point is accepted because the test does not fix which one a copy gets, only that it
    // stands exactly on one of them.
    EXPECT_TRUE(distance(p, t.w.find("spawner/point_0")->transform().position()) < 1e-4f ||
                distance(p, t.w.find("spawner/point_1")->transform().position()) < 1e-4f);
    EXPECT_NEAR(o->transform().euler_angles().y, 90, 1e-3);
  }
  // Ten calls of three copies each, numbered on without a gap, make the last one 30.
  EXPECT_NE(t.w.find("killer_bunny 30"), nullptr);
}

TEST(BunnySpawn, WithoutSpawnPointsNothingSpawnsAndItSaysSoOnce) {
  spawn_scene t(0);
  t.step();
  t.spawner->spawn_three();
  // The second call meets the same lack of points and must stay silent, or a held key would fill
  // the log.
  t.spawner->spawn_three();
  EXPECT_EQ(t.rabbits(), 0);
  int warnings = 0;
  for (auto& e : t.events("log")) warnings += e["message"].get<std::string>().find("no spawn points") != std::string::npos;
  EXPECT_EQ(warnings, 1);
}

TEST(BunnySpawn, ATemplateThatHoldsASpawnerIsALevelFault) {
  // Copying a spawner on every press would multiply spawners each fixed step.
  testing_support::test_world t;
  // "@." refers to the object that holds the component, so the spawner would be its own template.
  // The child "p" gives it a spawn point, leaving the template as the one fault.
  auto r = engine::load_level_text(t.w, R"({ "objects": [ { "name": "spawner",
      "components": [ { "type": "bunny_spawn", "killer_bunny": "@." } ], "children": [ { "name": "p" } ] } ] })",
                                   "self.json", ".");
  ASSERT_FALSE(r.ok);
  ASSERT_EQ(r.faults.size(), 1u);
  // The text names the object, the component and the field before the reason, so an author can
  // find the spot in the level.
  EXPECT_NE(r.faults[0].text().find("objects/spawner bunny_spawn.killer_bunny: \"spawner\" holds a bunny_spawn"),
            std::string::npos)
      << r.faults[0].text();
}

}  // namespace
