// The firearm's fire cycle, reload, input and display, told on assault57 and pistol9.
#include <cmath>

#include <gtest/gtest.h>

#include "weapons/firearm_rig.h"

namespace {

using engine::key;
using game::fire_state;
using weapon_testing::firearm_rig;
using weapon_testing::state_of;

TEST(FirearmFire, SemiAutomaticFiresOncePerPress) {
  firearm_rig r;
  auto g = r.add_gun("assault57");
  r.press_fire();
  // Ten times the 0.1 s firerate from add_gun, so a gun that repeated would show up clearly.
  r.run(1.0);
  EXPECT_EQ(r.shot_count(), 1u) << "holding the trigger of a semi-automatic gun fires one shot";
  EXPECT_EQ(g.gun->magazine_current, 29);
  EXPECT_EQ(g.gun->state(), fire_state::held);
  r.release_fire();
  // The state goes from held to ready when a frame sees the trigger up; releasing the button
  // without a step changes nothing.
  r.step();
  EXPECT_EQ(g.gun->state(), fire_state::ready);
  r.press_fire();
  r.run(0.2);
  EXPECT_EQ(r.shot_count(), 2u);
  // Each shot: one flash, one shot sound at the muzzle point, one casing.
  EXPECT_EQ(r.sounds("shot").size(), 2u);
  std::size_t flashes = 0, casings = 0;
  // The comparisons add 0 or 1, which counts the spawns by the template they were made from.
  for (auto& e : r.t.events("spawn")) {
    flashes += e["from"] == "template:muzzle_flash";
    casings += e["from"] == "template:bullet_shell";
  }
  EXPECT_EQ(flashes, 2u);
  EXPECT_EQ(casings, 2u);
}

TEST(FirearmFire, AutomaticSpreadGrowsPerShotAndResetsOnRelease) {
  firearm_rig r;
  auto g = r.add_gun("assault57");
  g.gun->full_auto = true;
  g.gun->spread_height = 0.01f;
  // Two fixed steps, so a pass of the loop below takes three frames: one for the shot and two for
  // the pause.
  g.gun->firerate = 0.04f;
  r.press_fire();
  r.step();  // the gate starts the routine; its shot comes a frame later
  float widest = 0;
  for (int n = 1; n <= 5; ++n) {
    r.step();
    EXPECT_NEAR(g.gun->current_spread, n * 0.01f, 1e-6f) << "shot " << n;
    r.run(0.04);
  }
  r.step();
  const auto shots = r.t.events("shot");
  ASSERT_GE(shots.size(), 5u);
  // The bound widens with the shot number: the third shot, i = 2, may stray by 0.03 on either
  // axis.
  for (std::size_t i = 0; i < 5; ++i) {
    const float bound = static_cast<float>(i + 1) * 0.01f + 1e-5f;
    const auto& d = shots[i]["direction"];
    EXPECT_LE(std::fabs(d[0].get<float>()), bound);
    EXPECT_LE(std::fabs(d[1].get<float>()), bound);
    EXPECT_NEAR(d[2].get<float>(), 1.0f, 1e-5f) << "the camera-local vector (-ox, -oy, 1), not normalised";
    widest = std::max(widest, std::fabs(d[0].get<float>()));
  }
  // Offsets that were all zero would satisfy the bounds above, so at least one has to be real.
  EXPECT_GT(widest, 0.0f);
  r.release_fire();
  r.run(0.1);
  EXPECT_EQ(g.gun->current_spread, 0.0f);
  r.press_fire();
  r.run(0.04);
  EXPECT_NEAR(g.gun->current_spread, 0.01f, 1e-6f) << "a new pull starts again at spread_height";
}

TEST(FirearmFire, KickIsWrittenPerShotAndAppliedOnceByTheView) {
  firearm_rig r;
  auto g = r.add_gun("assault57");
  g.gun->vertical_force = 3;
  g.gun->horizontal_force = 2;
  // Lets the view run once before its pitch and yaw are taken as the reference.
  r.step();
  const float pitch0 = r.c->saved_roation_X;
  const float yaw0 = r.player->transform().euler_angles().y;
  r.press_fire();
  r.step();
  r.step();  // the shot
  EXPECT_EQ(r.c->vertical_float_spread, 0.0f) << "the look step cleared the kick in the same frame";
  EXPECT_EQ(r.c->horizontal_float_spread, 0.0f);
  const float dp = r.c->saved_roation_X - pitch0;
  float dy = r.player->transform().euler_angles().y - yaw0;
  // Yaw is read as 0 to 360, so a small turn to the other side of zero, from 0 to 359, gives 359
  // and is brought back to -1.
  if (dy > 180) dy -= 360;
  EXPECT_LE(dp, 0.0f) << "the kick raises the view";
  EXPECT_GE(dp, -3.0f);
  EXPECT_LE(std::fabs(dy), 2.0f + 1e-4f);
  // The range checks alone would accept a missing kick.
  EXPECT_NE(dp, 0.0f);
  // The trigger is still down, but a semi-automatic gun fires no more, so the pitch has to stay
  // where the first kick left it.
  r.run(0.5);
  EXPECT_FLOAT_EQ(r.c->saved_roation_X - pitch0, dp) << "one shot, one kick";
}

TEST(FirearmFire, CartridgeIsTakenAfterTheFireratePause) {
  firearm_rig r;
  auto g = r.add_gun("assault57");
  g.gun->full_auto = true;
  // A long pause separates the moment of the shot from the moment the cartridge is counted off.
  g.gun->firerate = 0.5f;
  r.press_fire();
  r.step();
  r.step();
  EXPECT_EQ(g.gun->Power_bolt, 1.0f);
  EXPECT_EQ(g.gun->magazine_current, 30) << "the shot has left, the cartridge is still counted";
  // 22 frames, or 0.44 s, end inside the pause; the five after them carry it to 0.54 s, past the
  // 0.5 s.
  r.run(0.44);
  EXPECT_EQ(g.gun->magazine_current, 30);
  r.run(0.1);
  EXPECT_EQ(g.gun->magazine_current, 29);
}

TEST(FirearmFire, EmptyWithTriggerHeldStaysStuckUntilAReloadAndARelease) {
  firearm_rig r;
  auto g = r.add_gun("assault57");
  g.gun->full_auto = true;
  g.gun->firerate = 0.1f;
  // One cartridge makes the automatic gun run dry while the trigger is held.
  g.gun->magazine_current = 1;
  g.gun->spread_height = 0.01f;
  r.press_fire();
  r.run(0.5);
  EXPECT_EQ(r.shot_count(), 1u);
  EXPECT_EQ(g.gun->magazine_current, 0);
  EXPECT_EQ(g.gun->state(), fire_state::stuck_empty);
  EXPECT_NEAR(g.gun->current_spread, 0.01f, 1e-6f) << "the spread is kept while stuck";
  r.hold({key::R});
  r.step();
  r.hold({});
  EXPECT_TRUE(g.gun->in_reload);
  // Longer than the 1.79968 s that an empty assault57 needs to reload.
  r.run(1.9);
  EXPECT_EQ(g.gun->magazine_current, 30);
  EXPECT_EQ(g.gun->state(), fire_state::held) << "the reload set finished_shoot; the trigger is still held";
  // A full magazine and full_auto are not enough to fire again; the trigger must first be let go.
  r.run(0.5);
  EXPECT_EQ(r.shot_count(), 1u);
  r.release_fire();
  r.step();
  EXPECT_EQ(g.gun->state(), fire_state::ready);
  r.press_fire();
  r.run(0.1);
  EXPECT_EQ(r.shot_count(), 2u);
}

TEST(FirearmFire, SuppressorThirdsTheKickAndSilencesTheShot) {
  firearm_rig r;
  auto g = r.add_gun("assault57");
  g.gun->mounted[game::suppressor_c] = true;
  g.gun->shoot_origin_suppressor = {0, 0, 0.9f};
  g.gun->vertical_force = 3;
  g.gun->spread_height = 0.3f;
  g.gun->change_equipment();
  // change_equipment moves the muzzle point at once, from the 0.6 set in add_gun to the
  // suppressor's origin.
  EXPECT_EQ(g.muzzle_point->transform().local_position().z, 0.9f);
  r.step();
  const float pitch0 = r.c->saved_roation_X;
  r.press_fire();
  r.run(0.1);
  EXPECT_EQ(r.sounds("silenced").size(), 1u);
  EXPECT_TRUE(r.sounds("shot").empty());
  // vertical_force is 3, so a third of the largest kick is 1 degree.
  EXPECT_GE(r.c->saved_roation_X - pitch0, -1.0f - 1e-5f) << "a third of the upward kick";
  const auto d = r.t.events("shot").at(0)["direction"];
  // The first shot's spread is spread_height, 0.3, and two thirds of that is 0.2.
  EXPECT_LE(std::fabs(d[0].get<float>()), 0.2f + 1e-5f) << "two thirds of the drawn offset";
}

struct reload_case {
  const char* name;
  int max, stored, current;
  // The magazine takes the smaller of its free room and the reserve, and the reserve loses the
  // same amount. With 25 of 30 and 10 stored, 5 move and 5 stay; with 5 of 30 and 10 stored, all
  // 10 move, giving 15 and 0.
  int after_current, after_stored;
  bool empty;  // the empty-magazine time, state and clip
};

TEST(FirearmReload, MovesCartridgesAfterTheReloadTime) {
  const reload_case cases[] = {
      {"partly_filled_big_reserve", 30, 10, 25, 30, 5, false},
      {"reserve_runs_out", 30, 10, 5, 15, 0, false},
      {"empty_magazine", 30, 100, 0, 30, 70, true},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    firearm_rig r;
    auto g = r.add_gun("assault57");
    g.gun->magazine_max = k.max;
    g.gun->stored_bullets = k.stored;
    g.gun->magazine_current = k.current;
    r.step();
    r.hold({key::R});
    r.step();
    // An empty magazine takes longer than a partly filled one and has its own animator state and
    // clip.
    const float time = k.empty ? 1.79968f : 1.2581f;
    EXPECT_TRUE(g.gun->in_reload);
    EXPECT_FLOAT_EQ(g.gun->reload_time, time);
    EXPECT_EQ(state_of(g), k.empty ? 3 : 5);
    EXPECT_EQ(r.sounds(k.empty ? "reload_empty" : "reload_unempty").size(), 1u);
    // Ends shortly before the refill, and the 0.1 s below crosses it, so cartridges moved early or
    // late would both fail.
    r.run(time - 0.05);  // R still held: no second reload starts meanwhile
    EXPECT_EQ(g.gun->magazine_current, k.current);
    EXPECT_FALSE(g.gun->finished_reload_in_reload);
    r.run(0.1);
    EXPECT_EQ(g.gun->magazine_current, k.after_current);
    EXPECT_EQ(g.gun->stored_bullets, k.after_stored);
    EXPECT_TRUE(g.gun->finished_reload_in_reload);
    EXPECT_FALSE(g.gun->in_reload);
    // R has been down since the start, so the single clip shows that a reload needs a fresh press.
    r.run(2.0);
    EXPECT_EQ(r.sounds("reload_empty").size() + r.sounds("reload_unempty").size(), 1u)
        << "holding R on after a reload starts nothing more";
  }
}

TEST(FirearmReload, NothingToReloadWithOrAFullMagazineStartsNothing) {
  // The first pair has room but no reserve, the second a reserve but a full magazine of 30.
  for (auto [stored, current] : {std::pair{0, 10}, std::pair{50, 30}}) {
    firearm_rig r;
    auto g = r.add_gun("assault57");
    g.gun->stored_bullets = stored;
    g.gun->magazine_current = current;
    r.hold({key::R});
    r.run(0.5);
    EXPECT_FALSE(g.gun->in_reload);
    EXPECT_TRUE(r.t.events("sound").empty());
  }
}

TEST(FirearmReload, PuttingTheGunAwayCutsTheReloadOffAndReEquippingWorks) {
  firearm_rig r;
  auto a = r.add_gun("assault57");
  // The pistol starts inactive, so assault57 is the one gun in hand until picking_up switches
  // them.
  auto b = r.add_gun("pistol9", false);
  // The roster names differ from the model types: "Assault57" and "pistol" here, "assault57" and
  // "pistol9" in add_gun and the animator.
  r.c->weapons[game::roster_index("Assault57")].active = a.object;
  r.c->weapons[game::roster_index("pistol")].active = b.object;
  a.gun->magazine_current = 10;
  r.step();
  r.hold({key::R});
  r.step();
  r.hold({});
  ASSERT_TRUE(a.gun->in_reload);
  r.c->picking_up("pistol");
  EXPECT_FALSE(a.object->active_self());
  EXPECT_EQ(a.ani->get_integer("assault57"), 5) << "assault57 keeps its state when put away";
  // Twice the normal reload time, so a reload that lived on in the hidden gun would have moved its
  // cartridges by now.
  r.run(2.5);
  EXPECT_EQ(a.gun->magazine_current, 10) << "no cartridge moved";
  EXPECT_EQ(a.gun->stored_bullets, 90);
  r.c->picking_up("Assault57");
  EXPECT_TRUE(a.object->active_self());
  EXPECT_FALSE(a.gun->in_reload) << "enabling the gun released the cut-off reload";
  // Unlike assault57, the pistol's state is -1 once it is put away.
  EXPECT_EQ(b.ani->get_integer("pistol9"), -1);
  r.hold({key::R});
  r.step();
  r.hold({});
  // The new reload runs its full 1.2581 s from the start and moves 20 cartridges, taking 10 to 30
  // and 90 to 70.
  r.run(1.3);
  EXPECT_EQ(a.gun->magazine_current, 30);
  EXPECT_EQ(a.gun->stored_bullets, 70);
}

TEST(FirearmPoses, RifleVocabularyFollowsAimWalkRunAndTrigger) {
  firearm_rig r;
  auto g = r.add_gun("assault57");
  r.step();
  EXPECT_EQ(state_of(g), 0);
  r.aim(true);
  r.step();
  EXPECT_EQ(state_of(g), 4);
  r.hold({key::D});
  r.step();
  // After a change of movement keys the pose is checked on the second frame; after a change of aim
  // one frame is enough.
  r.step();
  EXPECT_EQ(state_of(g), 6);
  EXPECT_EQ(g.ani->get_float("weapon_speed"), 1.0f) << "side-walking while aiming";
  r.aim(false);
  r.step();
  EXPECT_EQ(state_of(g), 2);
  EXPECT_EQ(g.ani->get_float("weapon_speed"), 0.8f) << "side-walking";
  r.hold({key::W, key::LeftShift});
  r.step();
  r.step();
  EXPECT_EQ(state_of(g), 8);
  r.press_fire();
  r.step();
  EXPECT_EQ(r.shot_count(), 0u) << "no firing while running";
  // The trigger stays down while the running keys go up, so the shooting pose, state 1, follows
  // without a new press.
  r.hold({});
  r.step();
  r.step();
  EXPECT_EQ(state_of(g), 1);
  // Empty with the trigger held: the rifle words keep their last value.
  g.gun->magazine_current = 0;
  // The magazine was emptied by hand, and the pose must still read 1 after 25 frames.
  r.run(0.5);
  EXPECT_EQ(state_of(g), 1);
}

TEST(FirearmPoses, PistolShowsTheEmptyPosesOnRelease) {
  firearm_rig r;
  auto g = r.add_gun("pistol9");
  // The single shot empties the magazine, which leads to the poses for an empty pistol.
  g.gun->magazine_current = 1;
  g.gun->magazine_max = 12;
  g.gun->stored_bullets = 24;
  r.press_fire();
  r.step();
  r.step();
  EXPECT_EQ(state_of(g), 2);
  r.run(0.3);
  EXPECT_EQ(g.gun->magazine_current, 0);
  EXPECT_EQ(state_of(g), 2) << "nothing is written while the trigger is held on an empty magazine";
  r.release_fire();
  r.step();
  // State 1 is the empty pose from the hip and 6 the same while aiming; both appear once the
  // trigger is up.
  EXPECT_EQ(state_of(g), 1);
  r.aim(true);
  r.step();
  EXPECT_EQ(state_of(g), 6);
  r.aim(false);
  // Partly filled: the pistol words for a reload, and the reload's end clears in_shoot.
  g.gun->magazine_current = 5;
  // Set by hand so that the check after the reload can see it being cleared.
  g.gun->in_shoot = true;
  r.hold({key::R});
  r.step();
  r.hold({});
  EXPECT_EQ(state_of(g), 10);
  r.run(1.4);
  EXPECT_EQ(g.gun->magazine_current, 12);
  EXPECT_FALSE(g.gun->in_shoot);
}

TEST(FirearmView, ThirdPersonTogglesHeadsAndUsesItsCameraOnly) {
  firearm_rig r;
  auto g = r.add_gun("assault57");
  auto& head = r.t.w.create_object("head", r.player);
  r.c->heads.push_back(&head);
  r.step();
  // The two flags run opposite ways: the controller's _3rd is true in first person, while the
  // gun's _3rd_view is true in third person.
  EXPECT_TRUE(r.c->_3rd) << "first person";
  EXPECT_FALSE(head.active_self());
  r.hold({key::Q});
  r.step();
  r.hold({});
  r.step();  // the weapon follows the toggle copied in the previous tick
  EXPECT_TRUE(g.gun->_3rd_view);
  EXPECT_FALSE(r.c->_3rd);
  EXPECT_TRUE(head.active_self());
  r.aim(true);
  r.run(2.0);
  // The z of _3rd_view_cam is -3 and that of aim_cam is 0, so any pull from aiming would show
  // here.
  EXPECT_NEAR(g.cam->transform().local_position().z, -3.0f, 1e-3f) << "aiming changes nothing in third person";
}

TEST(MuzzleFlash, FollowsItsOriginAndRemovesItself) {
  firearm_rig r;
  auto& flash_obj = r.t.w.instantiate(*r.flash_template, {}, {});
  auto& flash = *flash_obj.get_component<game::muzzle_flash>();
  auto& origin = r.t.w.create_object("origin");
  origin.transform().set_position({1, 2, 3});
  flash.origin = &origin;
  r.step();
  EXPECT_EQ(flash_obj.transform().position().x, 1.0f);
  EXPECT_FALSE(flash_obj.destroy_pending());
  r.run(0.2);
  // Accepts an object that is already gone or still waiting for removal. The order matters:
  // flash_obj is touched only if find still returned something.
  EXPECT_TRUE(r.t.w.find("muzzle_flash") == nullptr || flash_obj.destroy_pending());

  auto& instant = r.t.w.instantiate(*r.flash_template, {}, {});
  // Set before the flash has run a frame, so its first update already sees the zero.
  instant.get_component<game::muzzle_flash>()->decrease_time = 0;
  r.step();
  // The lookup is by name, so it also requires the first flash to be gone by now.
  EXPECT_TRUE(r.t.w.find("muzzle_flash") == nullptr) << "a flash with decrease_time 0 goes in its first frame";
}

}  // namespace
