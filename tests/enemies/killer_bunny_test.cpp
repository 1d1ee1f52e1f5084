// The rabbit's mind: damage and death thresholds, the tick's choice of target and its strike
// decision, cries, burning and what death leaves behind.
#include <gtest/gtest.h>

#include "enemies/rabbit_fixture.h"

namespace {

using namespace rabbit_testing;

// Zero is still alive: 3 - 3 = 0 survives, 3 - 4 = -1 dies, and a rabbit that starts at 0 lives
// until it takes at least 1.
TEST(KillerBunny, HealthBreaksOnlyBelowZero) {
  struct row {
    int health, dmg;
    bool dies;
  } rows[] = {{0, 0, false}, {3, 3, false}, {3, 4, true}, {25, 10, false}, {0, 1, true}};
  for (auto [health, dmg, dies] : rows) {
    rabbit_scene t;
    auto r = t.rabbit("bunny", {0, 0, 0}, health);
    t.step();
    r.bunny->receive_dmg(dmg, false);
    EXPECT_EQ(r.bunny->health, health - dmg);
    EXPECT_EQ(r.bunny->already_died, dies) << health << " - " << dmg;
  }
}

TEST(KillerBunny, StartRegistersTheHeadAndFindsTheRegistry) {
  rabbit_scene t;
  auto r = t.rabbit("bunny", {0, 0, 0});
  t.step();
  ASSERT_EQ(t.blasts->objs_7.size(), 1u);
  EXPECT_EQ(t.blasts->objs_7[0].get(), r.head);
  EXPECT_EQ(r.bunny->target_source.get(), t.w.find("targets"));
  // Both ranges are half open: the wait before the first cry lies in 250..999 ticks and the
  // avoidance priority in 0..99.
  EXPECT_GE(r.bunny->sound_next_ticks, 250);
  EXPECT_LT(r.bunny->sound_next_ticks, 1000);
  EXPECT_GE(r.agent->avoidance_priority, 0);
  EXPECT_LT(r.agent->avoidance_priority, 100);
}

// A tick judges the target list left by the tick before it and only then picks a new target, so
// the first tick has nothing to act on. Steps last 20 ms and ticks come 20 steps apart; 25 steps
// hold one tick and 45 hold two.
TEST(KillerBunny, FirstTickOnlySetsTheDestination) {
  rabbit_scene t;
  auto r = t.rabbit("bunny", {0, 0, 0});
  t.target("player", {0, 0, 1});  // within reach, but nothing is judged before a list exists
  t.step(25);                      // the first tick, not the second
  EXPECT_FALSE(r.bunny->in_walk);
  EXPECT_FALSE(r.bunny->in_hitting);
  // Asks whether the parameter exists at all, since reading it as 0 could not tell "never set"
  // from "set to standing".
  EXPECT_FALSE(r.ani->has_parameter("legs"));
  EXPECT_FLOAT_EQ(r.agent->speed, 1.25f);  // the authored speed
  EXPECT_EQ(r.bunny->target.get(), t.w.find("player"));
  EXPECT_EQ(r.agent->destination(), (vec3{0, 0, 1}));
  // The player is 1 away, inside the reach of 1.5, so the first judged tick goes straight to a
  // strike: legs stopped, speed 0, and no walk in between.
  t.step(20);  // the second tick strikes
  EXPECT_TRUE(r.bunny->in_hitting);
  EXPECT_TRUE(r.bunny->hit_ready);
  EXPECT_EQ(r.ani->get_integer("corp"), 2);
  EXPECT_EQ(r.ani->get_integer("legs"), 0);
  EXPECT_FLOAT_EQ(r.agent->speed, 0);
  EXPECT_EQ(t.bunny_actions("strike"), std::vector<std::string>{"bunny"});
}

// The reach itself is outside: 1.5 keeps chasing and 1.49 strikes.
TEST(KillerBunny, StrikesOnlyStrictlyInsideHitRange) {
  struct row {
    float d;
    bool strikes;
  } rows[] = {{1.5f, false}, {1.49f, true}, {4, false}};
  for (auto [d, strikes] : rows) {
    rabbit_scene t;
    auto r = t.rabbit("bunny", {0, 0, 0});
    auto& p = t.target("player", {0, 0, d});
    (void)p;
    // Two ticks are needed, one to build the list and one to judge it.
    t.step(45);
    EXPECT_EQ(r.bunny->in_hitting, strikes) << d;
    EXPECT_EQ(r.bunny->in_walk, !strikes) << d;
    // A chase raises the speed to 3, and a strike holds the rabbit still at 0.
    EXPECT_FLOAT_EQ(r.agent->speed, strikes ? 0.0f : 3.0f) << d;
    EXPECT_EQ(r.ani->get_integer("legs"), strikes ? 0 : 1) << d;
  }
}

// The list is sorted nearest first and keeps registration order between equals. Both ties are 3
// away, so tie_a stays ahead of tie_b, and "far" comes last although it was registered first.
TEST(KillerBunny, ChoosesTheNearestActiveTargetFirstRegisteredOnTies) {
  rabbit_scene t;
  auto r = t.rabbit("bunny", {0, 0, 0});
  t.target("far", {0, 0, 9});
  t.target("tie_a", {3, 0, 0});
  t.target("tie_b", {-3, 0, 0});
  t.step(25);
  EXPECT_EQ(r.bunny->target.get(), t.w.find("tie_a"));
  ASSERT_EQ(r.bunny->Target_list.size(), 3u);
  EXPECT_EQ(r.bunny->Target_list[1].get(), t.w.find("tie_b"));
  EXPECT_EQ(r.bunny->Target_list[2].get(), t.w.find("far"));
}

TEST(KillerBunny, InactiveTargetIsSkippedForAnActiveStandIn) {
  rabbit_scene t;
  auto r = t.rabbit("bunny", {0, 0, 0});
  auto& holder = t.w.create_object("vehicle");
  auto& player = t.target("player", {0, 0, 2});
  auto& seat = t.w.create_object("seated", &holder);
  seat.transform().set_position({0, 0, 6});
  t.registry->Add_Target(seat);
  // The player is nearer (2 against 6) and would win if it were active; switched off, it is left
  // out of the list altogether.
  player.set_active(false);  // the player while seated
  t.step(25);
  EXPECT_EQ(r.bunny->target.get(), &seat);
  EXPECT_EQ(r.bunny->Target_list.size(), 1u);
  EXPECT_EQ(r.agent->destination(), (vec3{0, 0, 6}));
  // Only the object's own flag counts: a seated character under an inactive vehicle is still hunted.
  holder.set_active(false);
  t.step(20);
  EXPECT_EQ(r.bunny->target.get(), &seat);
}

TEST(KillerBunny, NoActiveTargetKeepsTickingAndKeepsTheDestination) {
  rabbit_scene t;
  auto r = t.rabbit("bunny", {0, 0, 0});
  auto& p = t.target("player", {0, 0, 5});
  t.step(25);
  p.set_active(false);
  const int before = r.bunny->sound_next_ticks;
  t.step(40);  // two more ticks
  // The countdown to the next cry loses one per tick, which shows that the ticks go on with nobody
  // to hunt.
  EXPECT_EQ(r.bunny->sound_next_ticks, before - 2);
  EXPECT_TRUE(r.bunny->Target_list.empty());
  EXPECT_EQ(r.bunny->target.get(), nullptr);
  // The agent keeps heading for the place where the player was last active, even though the target
  // itself is now null.
  EXPECT_EQ(r.agent->destination(), (vec3{0, 0, 5}));
}

// Health 0 is the edge between alive and dead: the rabbit still hunts, but each tick stops its
// running routines. The first half shows that a burn of 5 still kills it, the second what a
// stopped walk routine leaves behind.
TEST(KillerBunny, ZeroHealthRabbitChasesButItsRoutinesAreCutForGood) {
  rabbit_scene t;
  auto r = t.rabbit("bunny", {0, 0, 0}, 0);
  t.target("player", {0, 0, 8});
  t.step(1);
  r.bunny->start_burning();
  t.step(2);
  EXPECT_EQ(r.bunny->health, -5);  // the first burn, one frame after ignition, kills it
  EXPECT_TRUE(r.bunny->already_died);

  rabbit_scene u;
  auto z = u.rabbit("bunny", {0, 0, 0}, 0);
  u.target("player", {0, 0, 8});
  u.step(45);  // two ticks: chasing, and a walk variant started
  EXPECT_TRUE(z.bunny->in_walk);
  EXPECT_TRUE(z.bunny->in_corp_walk_determining);
  u.step(60);  // the ticks stop the walk variant and leave its flag set
  // The routine that would clear this flag was stopped, so it stays set and no new walk variant
  // can be told from it.
  EXPECT_TRUE(z.bunny->in_corp_walk_determining);
  EXPECT_TRUE(z.bunny->in_walk);
  EXPECT_FALSE(z.bunny->already_died);
  EXPECT_EQ(z.bunny->health, 0);
}

TEST(KillerBunny, CryOpensTheMouthAndLeavesAnEmitterFor25Seconds) {
  rabbit_scene t;
  auto r = t.rabbit("bunny", {0, 0, 0});
  t.target("player", {0, 0, 8});
  t.step(1);
  // The cry starts once the counter drops below 0, so 0 here means the very next tick.
  r.bunny->sound_next_ticks = 0;  // the next tick takes it below 0
  t.step(25);
  EXPECT_TRUE(r.bunny->in_bunny_sound);
  EXPECT_EQ(r.ani->get_integer("mouth"), 1);
  EXPECT_NE(r.ani->get_integer("head"), 0);
  ASSERT_EQ(r.bunny->bunny_sounds.size(), 1u);
  auto* emitter = r.bunny->bunny_sounds[0].get();
  ASSERT_NE(emitter, nullptr);
  EXPECT_EQ(emitter->parent(), r.root);
  auto* src = emitter->get_component<engine::audio_source>();
  EXPECT_EQ(src->clip->name, "bunny_cry");
  EXPECT_FLOAT_EQ(src->max_distance, 25);
  EXPECT_FALSE(src->loop);
  // 2500 ticks for 25 seconds make a timer tick 10 ms, half of one 20 ms step.
  EXPECT_EQ(emitter->get_component<game::timer_destroy>()->ticks, 2500);
  EXPECT_EQ(t.bunny_actions("cry").size(), 1u);
  t.step(260);  // 5.2 s: the cry is over
  EXPECT_FALSE(r.bunny->in_bunny_sound);
  EXPECT_EQ(r.ani->get_integer("mouth"), 0);
  EXPECT_EQ(r.ani->get_integer("head"), 0);
  // A new wait of at least 200 is drawn when the cry ends. The 260 steps hold about 13 ticks, so
  // up to 14 may already have been counted off it.
  EXPECT_GE(r.bunny->sound_next_ticks, 200 - 14);
  EXPECT_TRUE(r.bunny->bunny_sounds[0]);
  t.step(1000);  // 25 s after the cry the emitter is gone
  // The list keeps its entry after the emitter is gone; the reference in it just turns empty, so
  // users of the list must test each one.
  EXPECT_FALSE(r.bunny->bunny_sounds[0]);
}

TEST(KillerBunny, BurnsFiveEveryTenthOfASecondUntilDeathAndNeverRestarts) {
  rabbit_scene t;
  auto r = t.rabbit("bunny", {0, 0, 0}, 52);
  t.step(1);
  r.bunny->start_burning();
  EXPECT_TRUE(r.fire->active_self());
  ASSERT_FALSE(r.skin->get_component<engine::mesh_renderer>()->materials().empty());
  EXPECT_EQ(r.skin->get_component<engine::mesh_renderer>()->materials()[0].main_texture->name, "burnt");
  // Frames (of 20 ms) at which health drops.
  std::vector<int> burns;
  int last = r.bunny->health;
  // The limit of 200 frames ends the loop if the rabbit never dies; the eleventh burn is due at
  // frame 61.
  for (int f = 1; f <= 200 && !r.bunny->already_died; ++f) {
    if (f == 3) r.bunny->start_burning();  // a second ignition changes nothing
    t.step();
    if (r.bunny->health != last) {
      EXPECT_EQ(last - r.bunny->health, 5);
      burns.push_back(f);
      last = r.bunny->health;
    }
  }
  // Ten burns take 52 to 2, which is still alive, and the eleventh takes it to -3.
  ASSERT_EQ(burns.size(), 11u);  // 52 -> -3
  EXPECT_EQ(burns[0], 1);        // one frame after ignition
  for (std::size_t i = 1; i < burns.size(); ++i)
    EXPECT_EQ(burns[i] - burns[i - 1], 6) << "0.1 s, then the frame of the next cycle's first wait";
  EXPECT_TRUE(r.bunny->already_died);
  EXPECT_EQ(t.bunny_actions("ignite").size(), 1u);
  // Twenty steps are more than three burn intervals of 6, so a burn that outlived the rabbit would
  // show in its health.
  t.step(20);
  EXPECT_EQ(r.bunny->health, -3);  // burning ends with death
  r.bunny->start_burning();        // on a dead rabbit: nothing
  EXPECT_EQ(t.bunny_actions("ignite").size(), 1u);
}

TEST(KillerBunny, DeathCutsEveryCryAtOnceAndRemovesTheCorpse12SecondsLater) {
  for (bool burning : {false, true}) {
    rabbit_scene t;
    auto r = t.rabbit("bunny", {0, 0, 0}, 5);
    t.step(1);
    // Two cries' emitters still alive.
    for (int i = 0; i < 2; ++i) {
      r.bunny->sound_next_ticks = 0;
      // 25 steps let the forced cry begin and 260 let it end, so that a second one can start. Both
      // rounds take 11.4 s, well within the 25 s that the first emitter lives.
      t.step(25 + 260);
    }
    ASSERT_EQ(r.bunny->bunny_sounds.size(), 2u);
    if (burning) r.bunny->start_burning();
    else r.bunny->receive_dmg(6, false);
    // By fire, health 5 goes to 0 on the first frame and to -5 on the seventh, so 12 steps cover
    // it. The direct hit kills at once and needs one step for the removals to show.
    t.step(burning ? 12 : 1);
    ASSERT_TRUE(r.bunny->already_died);
    EXPECT_FALSE(r.bunny->bunny_sounds[0]);
    EXPECT_FALSE(r.bunny->bunny_sounds[1]);
    EXPECT_TRUE(r.body_zone->dead);
    EXPECT_TRUE(r.head_zone->dead);
    // Body and head are handed over to physics, while the agent and animator that moved them are
    // removed.
    EXPECT_FALSE(r.body->get_component<engine::rigidbody>()->is_kinematic);
    EXPECT_FALSE(r.head->get_component<engine::rigidbody>()->is_kinematic);
    EXPECT_EQ(r.root->get_component<engine::nav_mesh_agent>(), nullptr);
    EXPECT_EQ(r.root->get_component<engine::animator>(), nullptr);
    EXPECT_EQ(t.w.find_path("bunny/fire"), nullptr);
    EXPECT_EQ(t.bunny_actions("death").size(), 1u);
    // A reference that turns false once the object is gone; the raw pointer in r.root would dangle
    // and could not be tested.
    engine::object_ref corpse = r.root;
    // The burnt rabbit died up to 5 steps before the check above, so this reaches at most 595
    // steps after death, still short of the 600 that make 12 s. The next 20 steps pass that mark
    // in both cases.
    t.step(590);
    EXPECT_TRUE(corpse) << "still there 11.8 s after death";
    t.step(20);
    EXPECT_FALSE(corpse) << "gone 12 s after death";
  }
}

}  // namespace
