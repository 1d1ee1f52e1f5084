/*
 * Plays the grenade launcher, rocket launcher and flamethrower through held buttons and passing
 * frames, then checks on its own the arithmetic that moves rounds from a reserve into a magazine.
 * A weapon test builds a fresh rig, sets counters and object references, then alternates flag
 * changes with frames or run and reads the results in between. Fire travels through the rig's
 * input source, while a reload is requested by a flag on the player controller.
 */
#include <gtest/gtest.h>

#include "game/weapons/special/launchers.h"
#include "game/weapons/special/projectiles.h"
#include "game/weapons/weapon_kit.h"
#include "weapons/special_fixture.h"

namespace {

using special_testing::rig;

TEST(GrenadeLauncher, ReloadShowsTheDrumRoundsAndRefillsFromTheReserve) {
  rig r;
  auto& gl = r.weapon<game::grenade_launcher>("grenade_launcher");
  gl.magazine_max = 6;
  gl.magazine_current = 2;
  gl.stored_bullets = 10;
  std::vector<engine::game_object*> heads;
  // In drum order, so index i in the loops below stands for round i + 1.
  engine::object_ref* slots[] = {&gl.grenade_1_head, &gl.grenade_2_head, &gl.grenade_3_head,
                                 &gl.grenade_4_head, &gl.grenade_5_head, &gl.grenade_6_head};
  for (auto* s : slots) {
    heads.push_back(&r.w.create_object("round", &r.player));
    *s = heads.back();
  }
  r.controller.reload = true;
  r.frames(1);
  r.controller.reload = false;
  ASSERT_TRUE(gl.in_reload);
  EXPECT_EQ(r.state("grenade_launcher"), 7);
  for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(heads[i]->active_self(), i < 2) << "round " << i + 1;
  // The two runs bracket the end of the reload: still going 4.4 s after the request frame, over
  // 0.15 s later. The four missing rounds then leave 10 - 4 = 6 in reserve.
  r.run(4.4f);
  EXPECT_EQ(gl.magazine_current, 2) << "rounds move only at the end of the reload";
  r.run(0.15f);
  EXPECT_FALSE(gl.in_reload);
  EXPECT_EQ(gl.magazine_current, 6);
  EXPECT_EQ(gl.stored_bullets, 6);
  r.controller.reload = true;
  r.frames(2);
  EXPECT_FALSE(gl.in_reload) << "a full drum ignores the request";
}

TEST(GrenadeLauncher, SemiAutomaticNeedsAFreshPressForEachRound) {
  rig r;
  auto& tpl = r.projectile_template<game::grenade_itself>("40mm");
  auto& gl = r.weapon<game::grenade_launcher>("grenade_launcher");
  gl._40mm = &tpl;
  gl.magazine_max = 6;
  gl.magazine_current = 6;
  gl.firerate = 0.1f;
  r.input.fire = true;
  r.run(1.0f);
  EXPECT_EQ(gl.magazine_current, 5) << "held: one round";
  EXPECT_EQ(gl.Power_bolt, -1.0f) << "the bolt decays back to -1";
  r.input.fire = false;
  // The weapon has to see the button up for a frame, or the next press would count as the same
  // hold.
  r.frames(2);
  r.input.fire = true;
  r.run(0.5f);
  EXPECT_EQ(gl.magazine_current, 4);
}

TEST(RocketLauncher, TheLoadedRocketReappearsPartWayThroughTheReload) {
  rig r;
  auto& tpl = r.projectile_template<game::rocket_itself>("rocket");
  auto& rl = r.weapon<game::rocket_launcher>("rocket_launcher");
  rl.rocket = &tpl;
  rl.magazine_max = 1;
  rl.magazine_current = 1;
  rl.stored_bullets = 3;
  auto& loaded = r.w.create_object("default_rocket", &r.player);
  rl.default_rocket = &loaded;
  r.input.fire = true;
  r.frames(3);
  r.input.fire = false;
  EXPECT_EQ(rl.magazine_current, 0);
  EXPECT_FALSE(loaded.active_self());
  r.controller.reload = true;
  r.frames(1);
  r.controller.reload = false;
  ASSERT_TRUE(rl.in_reload);
  r.run(0.55f);
  EXPECT_FALSE(loaded.active_self());
  r.run(0.06f);
  EXPECT_TRUE(loaded.active_self());
  r.run(1.1f);
  EXPECT_EQ(rl.magazine_current, 1);
  EXPECT_EQ(rl.stored_bullets, 2);
}

TEST(Flamethrower, AutomaticFireSpendsEveryUnitFirerateApartThenStops) {
  rig r;
  auto& flame = r.w.create_template("flame");
  auto& sphere = r.w.create_template("Sphere", &flame);
  sphere.add_component<engine::rigidbody>().use_gravity = false;
  auto& ft = r.weapon<game::flamethrower>("flamethrower");
  ft.flame = &flame;
  ft.full_auto = true;
  ft.firerate = 0.1f;
  ft.magazine_max = 5;
  ft.magazine_current = 5;
  ft.max_spread = 0.5f;
  auto& burning = r.w.create_object("burning", &r.player);
  ft.flame_sound_source = &burning;
  r.input.fire = true;
  r.run(1.0f);
  auto spawns = r.t.events("spawn");
  // Five units give five spawns and four gaps. A gap may last from 0.1 s to about 0.133 s, so all
  // five fit well inside the one second of held fire.
  ASSERT_EQ(spawns.size(), 5u);
  for (std::size_t i = 1; i < spawns.size(); ++i)
    EXPECT_NEAR(spawns[i]["t"].get<double>() - spawns[i - 1]["t"].get<double>(), 0.1 + 1 / 60.0, 1 / 60.0 + 1e-6);
  EXPECT_EQ(ft.magazine_current, 0);
  r.input.fire = false;
  r.frames(1);
  EXPECT_FALSE(burning.active_self()) << "the burning sound goes off with the button";
}

TEST(RefillMagazine, NeverMoreThanFitsAndNothingLost) {
  struct c { int current, stored, max, want_current, want_stored; };
  // The second row empties a reserve that is too small. In the last, 647 rounds are missing and
  // 2147483000 - 647 = 2147482353 stay; adding the two counters first would overflow an int.
  for (auto k : {c{25, 10, 30, 30, 5}, c{5, 10, 30, 15, 0}, c{0, 100, 30, 30, 70}, c{2, 10, 6, 6, 6},
                 c{30, 10, 30, 30, 10}, c{2147483000, 2147483000, 2147483647, 2147483647, 2147482353}}) {
    int cur = k.current, st = k.stored;
    game::refill_magazine(cur, st, k.max);
    EXPECT_EQ(cur, k.want_current);
    EXPECT_EQ(st, k.want_stored);
  }
}

}  // namespace
