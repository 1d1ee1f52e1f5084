/*
 * Drives the player controller through the rig one fixed step per frame and reads back what it
 * did. Yaw is read from the player object, pitch from the aim bone and from saved_roation_X, and
 * the rest from HUD texts, the cursor and active flags. Each test builds its own rig, sets fields
 * or held input, steps, then checks. Where start-up would disturb the values under test, a plain
 * step goes first.
 */
#include <gtest/gtest.h>

#include "calls_fakes.h"
#include "player_rig.h"

namespace {

using engine::axis;
using engine::button;
using engine::key;
using player_testing::player_rig;

float yaw(const player_rig& r) { return r.player->transform().euler_angles().y; }
// Folds a 0 to 360 reading onto -180 to 180, so a tilt that reads 350 compares as -10.
float signed_pitch(const player_rig& r) {
  float x = r.bone->transform().euler_angles().x;
  return x > 180 ? x - 360 : x;
}

// A weapon's per-frame work: writes the recoil in its update, as often as told.
struct kicking_weapon : engine::component {
  game::vandrel_fps_controller* player = nullptr;
  int writes = 0;
  float v = 0, h = 0;
  void update() override {
    // Each pass overwrites the fields instead of adding to them, so two writes of 5 still leave 5.
    for (int i = 0; i < writes; ++i) {
      player->vertical_float_spread = v;
      player->horizontal_float_spread = h;
    }
    // Cleared so that the kick lasts one frame; the following step must show no further turn.
    writes = 0;
  }
};

TEST(PlayerView, StartUpPitchAboveTheLimitIsClampedOnTheFirstFrame) {
  player_rig r;
  // The start pitch is taken as the raw 350, not as -10, so the rig's limits of -60 and 60 bring
  // it to the upper one.
  r.bone->transform().set_local_euler_angles({-10, 0, 0});  // tilted 10 up: reads 350
  r.step();
  EXPECT_FLOAT_EQ(r.c->saved_roation_X, 60);
  EXPECT_NEAR(signed_pitch(r), 60, 1e-3);
}

TEST(PlayerView, RecoilIsAppliedOnceWithTheValuesPresentAtTheLookStep) {
  player_rig r;
  auto& weapon = r.player->add_component<kicking_weapon>();
  weapon.player = r.c;
  r.step();
  weapon.writes = 2;  // written twice in one frame
  weapon.v = 5;
  weapon.h = 3;
  r.step();
  // The kick written in this frame's update is already in the yaw, so the look step must come
  // after that update.
  EXPECT_NEAR(yaw(r), 3, 1e-3);
  EXPECT_NEAR(r.c->saved_roation_X, 5, 1e-4);
  EXPECT_EQ(r.c->vertical_float_spread, 0);
  EXPECT_EQ(r.c->horizontal_float_spread, 0);
  r.step();
  EXPECT_NEAR(yaw(r), 3, 1e-3);
  EXPECT_NEAR(r.c->saved_roation_X, 5, 1e-4);
}

TEST(PlayerView, RecoilIsAddedBeforeTheClamp) {
  struct clamp_case {
    float start, kick, expected;
  };
  // 55 + 10 = 65 comes back to 60; clamping before adding would leave 65.
  for (auto k : {clamp_case{55, 10, 60}, clamp_case{-55, -10, -60}, clamp_case{0, 70, 60}}) {
    SCOPED_TRACE(k.kick);
    player_rig r;
    // Start-up takes the pitch from the bone, so a value set before this step would be lost.
    r.step();
    r.c->saved_roation_X = k.start;
    r.c->vertical_float_spread = k.kick;
    r.step();
    EXPECT_FLOAT_EQ(r.c->saved_roation_X, k.expected);
    EXPECT_NEAR(signed_pitch(r), k.expected, 1e-3);
  }
}

TEST(PlayerView, AimButtonHalvesMouseLookButNotRecoil) {
  struct look_case {
    bool aiming;
    float yaw, pitch;
  };
  // Mouse X 2 and Mouse Y 1 at speed 100 for one 0.02 s frame: 4 and -2 degrees; recoil 3 and 1.
  for (auto k : {look_case{false, 4 + 3, -2 + 1}, look_case{true, 2 + 3, -1 + 1}}) {
    SCOPED_TRACE(k.aiming);
    player_rig r;
    r.step();
    // Aiming gives yaw 2 + 3 = 5 and pitch -1 + 1 = 0; halving the recoil as well would give 3.5
    // and -0.5.
    if (k.aiming) r.input.buttons = {button::Fire2};
    r.input.axes = {{axis::MouseX, 2.0f}, {axis::MouseY, 1.0f}};
    r.c->horizontal_float_spread = 3;
    r.c->vertical_float_spread = 1;
    r.step();
    EXPECT_NEAR(yaw(r), k.yaw, 1e-3);
    EXPECT_NEAR(r.c->saved_roation_X, k.pitch, 1e-4);
    EXPECT_NEAR(signed_pitch(r), k.pitch, 1e-3);
  }
}

TEST(PlayerView, AimPointHiddenWhileAiming) {
  player_rig r;
  auto& cross = r.t.w.create_object("aim_point");
  r.c->aim_point = cross;
  r.input.buttons = {button::Fire2};
  r.step();
  EXPECT_FALSE(cross.active_self());
  r.input.buttons = {};
  r.step();
  EXPECT_TRUE(cross.active_self());
}

TEST(PlayerView, HeadsFollowThirdPersonFlag) {
  player_rig r;
  auto& h1 = r.t.w.create_object("head_a", r.player);
  auto& h2 = r.t.w.create_object("head_b", r.player);
  // The null entry checks that an unfilled slot in the list is skipped.
  r.c->heads = {&h1, &h2, nullptr};
  r.step();
  r.c->_3rd = true;
  r.c->head_3rd_status();
  EXPECT_FALSE(h1.active_self());
  EXPECT_FALSE(h2.active_self());
  r.c->_3rd = false;
  r.c->head_3rd_status();
  EXPECT_TRUE(h1.active_self());
  EXPECT_TRUE(h2.active_self());
}

TEST(PlayerView, QFlipsTheViewTogglePerPress) {
  player_rig r;
  r.hold({key::Q});
  r.step();
  EXPECT_TRUE(r.c->cam_toggled);
  r.step();  // still held: no new press
  EXPECT_TRUE(r.c->cam_toggled);
  // A frame with the key up is needed before Q can count as a new press.
  r.hold({});
  r.step();
  r.hold({key::Q});
  r.step();
  EXPECT_FALSE(r.c->cam_toggled);
}

TEST(PlayerStartUp, HidesCursorRegistersTargetThenSelectsWeapon) {
  player_rig r;
  auto& holder = r.t.w.create_object("bunny_targets");
  holder.set_tag("targets");
  auto& targets = holder.add_component<game::targets_for_bunny>();
  auto& rifle = r.t.w.create_object("rifle", r.player);
  auto& gun = rifle.add_component<calls_fakes::fake_weapon>();
  gun.targets = &targets;
  gun.magazine_current = 7;
  gun.stored_bullets = 3;
  r.c->weapons[0].active = &rifle;
  auto& ammo = r.t.w.create_object("ammo", r.player).add_component<engine::text_mesh>();
  r.c->ammo_gui = &ammo;
  r.step();
  EXPECT_FALSE(r.t.w.input().cursor_visible());
  EXPECT_FALSE(r.t.w.input().cursor_locked()) << "start-up leaves the lock alone";
  ASSERT_EQ(targets.bunny_targets.size(), 1u);
  EXPECT_EQ(targets.bunny_targets[0].get(), r.player);
  EXPECT_GE(gun.starts, 1);
  // The fake weapon keeps the size of the target list as it was when it started; 0 would mean the
  // weapon was started too early.
  EXPECT_EQ(gun.targets_at_start, 1u) << "the target registration comes first";
  EXPECT_EQ(ammo.text(), "7 / 3");
  gun.magazine_current = 6;
  r.step();
  EXPECT_EQ(ammo.text(), "6 / 3") << "the ammunition line is written on every fixed step";
}

TEST(PlayerStartUp, NoTargetRegistryNoArsenalIsNotAnError) {
  player_rig r;
  r.step();
  r.step();
  EXPECT_EQ(r.c->state, "idle");
  EXPECT_TRUE(r.t.events("log").empty());
}

TEST(PlayerHud, HealthLineAndCursorKeys) {
  player_rig r;
  // Health below zero is shown as it stands, not raised to 0.
  r.c->player_health = -5;
  r.hold({key::L});
  r.step();
  EXPECT_EQ(r.health->text(), "HP : -5");
  EXPECT_TRUE(r.t.w.input().cursor_locked());
  // This replaces the whole key set, so L is released in the same frame in which O goes down.
  r.hold({key::O});
  r.step();
  EXPECT_FALSE(r.t.w.input().cursor_locked());
}

}  // namespace
