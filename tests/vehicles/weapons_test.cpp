// The eight-wheeler's turret: weapon cycling, the shot and reload routines, rockets, aiming and
// the displays.
#include <gtest/gtest.h>

#include "game/subsystem_calls.h"
#include "game/world/find_destory_able_props.h"
#include "vehicles/vehicle_rig.h"

namespace {

using engine::button;
using engine::key;
using engine::vec3;
using vehicle_testing::vehicle_rig;

/// An eight-wheeler with the player in the driver's seat.
struct gunner {
  // Must stay above `e`, whose initialiser calls make_8x8 on this rig.
  vehicle_rig r;
  game::controll_8x8& e = r.make_8x8();
  /// `still`: the hull is held in place (kinematic, level), so the sight does not move.
  explicit gunner(bool still = false) {
    if (still) {
      r.tank->get_component<engine::rigidbody>()->is_kinematic = true;
      r.tank->transform().set_rotation(engine::quat::identity());
    }
    // One step runs before boarding so the new vehicle has had its first frame, and one after it
    // so the controller has run with the player seated.
    r.step();
    e.enter_vehicle(*r.player, 0);
    r.step();
  }
  /// Presses F until `weapon` is selected.
  void select(int weapon) {
    // Bounded at four presses, one more than the number of weapons, so a broken cycle ends in a
    // failed expectation and not an endless loop. From weapon 1 the order is 2, 3, then 1 again.
    for (int i = 0; i < 4 && e.which_weapon != weapon; ++i) r.press(key::F);
  }
  // R is down for a single frame; the wait that follows outlasts the reload, so callers see the
  // finished counts.
  void reload() {
    r.input.keys.insert(key::R);
    r.step();
    r.input.keys.erase(key::R);
    r.steps(160);  // 3.2 s
  }
  // One frame down and one frame up. The release matters, because after a magazine runs dry the
  // gun stays blocked until Fire1 is let go.
  void fire_press() {
    r.input.buttons.insert(button::Fire1);
    r.step();
    r.input.buttons.erase(button::Fire1);
    r.step();
  }
  // Counts from the event log, which covers the whole test. The totals are cumulative: a burst of
  // three followed by one more shot reads as 4.
  std::size_t fired(const std::string& weapon) const {
    std::size_t n = 0;
    for (auto& ev : r.t.events("vehicle")) n += ev["action"] == "fire" && ev["weapon"] == weapon;
    return n;
  }
};

TEST(TankWeapons, FCyclesCannonMachineGunRocketsWithClickAndStatus) {
  gunner g;
  auto& e = g.e;
  // A loaded cannon and an empty machine gun, so stepping from one to the other must change the
  // status from "Ready" to "Empty". The counter shows magazine and store: 2 loaded and none stored
  // gives "2 / 0".
  e._40mm_magazine_current = 2;
  e.machine_gun_current = 0;
  g.r.press(key::F);
  EXPECT_EQ(e.which_weapon, 1);
  EXPECT_TRUE(e.Ammo_40mm);
  EXPECT_EQ(g.r.reload_status->text(), "Ready");
  EXPECT_EQ(g.r.ammo_status->text(), "40mm");
  EXPECT_EQ(g.r.ammo_gui->text(), "2 / 0");
  g.r.press(key::F);
  EXPECT_TRUE(e.Ammo_machine_gun);
  EXPECT_FALSE(e.Ammo_40mm);
  EXPECT_EQ(g.r.reload_status->text(), "Empty");
  EXPECT_EQ(g.r.ammo_status->text(), "5.56 mm");
  g.r.press(key::F);
  EXPECT_EQ(e.which_weapon, 3);
  EXPECT_TRUE(e.Ammo_anti_tank_rocket);
  EXPECT_EQ(g.r.ammo_status->text(), "Rocket *");
  g.r.press(key::F);
  EXPECT_EQ(e.which_weapon, 1);
  EXPECT_TRUE(e.Ammo_40mm);
}

TEST(TankWeapons, ReloadArithmetic) {
  struct row {
    int magazine, size, store;
    int magazine_after, store_after;
  };
  // Each row gives magazine, size and store, then the magazine and store afterwards. With 1 of 5
  // loaded and 10 stored, 4 rounds are missing, so the magazine ends at 5 and the store at 10 - 4
  // = 6. With 2 of 5 and 3 stored, the store covers the gap exactly and ends at 0.
  for (const row& rw : {row{2, 5, 3, 5, 0}, row{4, 5, 3, 7, 0}, row{1, 5, 10, 5, 6}, row{1, 5, 5, 5, 1}, row{0, 5, 6, 5, 1}}) {
    gunner g;
    g.select(1);
    g.e._40mm_magazine_current = rw.magazine;
    g.e._40mm_max_magazine = rw.size;
    g.e._40mm_stored_bullets = rw.store;
    g.r.input.keys.insert(key::R);
    // A single frame with R down has to show the running state at once; the counts are checked
    // after the full wait.
    g.r.step();
    g.r.input.keys.erase(key::R);
    EXPECT_EQ(g.r.reload_status->text(), "Reloading...");
    EXPECT_TRUE(g.e.in_reload);
    g.r.steps(160);
    EXPECT_EQ(g.e._40mm_magazine_current, rw.magazine_after) << rw.magazine << "/" << rw.size << "/" << rw.store;
    EXPECT_EQ(g.e._40mm_stored_bullets, rw.store_after) << rw.magazine << "/" << rw.size << "/" << rw.store;
    EXPECT_EQ(g.r.reload_status->text(), "Ready");
    EXPECT_FALSE(g.e.in_reload);
  }
}

TEST(TankWeapons, ReloadTestsEveryWeaponButRefillsTheSelectedOne) {
  gunner g;
  g.select(3);
  g.e.Anti_tank_rocket_current = 4;
  // The count and the four slot flags are set together so the rockets read as full both ways. The
  // machine gun, at 10 of 100 with 50 stored, is then what lets the reload start.
  g.e.Rocket_slot_1_bool = g.e.Rocket_slot_2_bool = g.e.Rocket_slot_3_bool = g.e.Rocket_slot_4_bool = true;
  g.e.machine_gun_current = 10;
  g.e.machine_gun_stored_bullets = 50;
  g.reload();  // only the machine gun could take rounds: the reload runs and changes nothing
  EXPECT_EQ(g.e.machine_gun_current, 10);
  EXPECT_EQ(g.e.machine_gun_stored_bullets, 50);
  EXPECT_EQ(g.e.Anti_tank_rocket_current, 4);
  EXPECT_EQ(g.r.reload_status->text(), "Ready");
  // Unchanged counts alone would look the same if the reload had never begun, so the logged event
  // is what proves that it ran.
  bool reload_sound = false;
  for (auto& ev : g.r.t.events("vehicle")) reload_sound |= ev["action"] == "reload";
  EXPECT_TRUE(reload_sound);
}

TEST(TankWeapons, RocketsFireSlotBySlotAndReloadFillsTheEmptySlots) {
  gunner g;
  auto& e = g.e;
  e.Anti_tank_rocket_stored_bullets = 2;
  g.select(3);
  g.reload();  // fills slots 1 and 2
  ASSERT_EQ(e.Anti_tank_rocket_current, 2);
  e.Rocket_slot_1_bool = false;  // keep slots 2 and 4 loaded, as the case asks
  // Moves the rocket object from slot 1 to slot 4. The flags, the array and the count describe the
  // same state and are changed by hand here, so they must agree: slots 2 and 4 loaded, count still
  // 2.
  e.all_rockets_loaded[3] = e.all_rockets_loaded[0];
  e.all_rockets_loaded[0] = nullptr;
  e.Rocket_slot_4_bool = true;
  // Taken before firing, so that each rocket's rocket_ready can be checked after every shot and
  // show which slot was used.
  auto* second = e.all_rockets_loaded[1].get();
  auto* fourth = e.all_rockets_loaded[3].get();
  ASSERT_TRUE(second && fourth);
  e.machine_gun_current = 5;
  // A marker text: if firing the last rocket wrote any status, the later comparison with "before"
  // would fail.
  g.r.reload_status->set_text("before");
  g.fire_press();
  EXPECT_TRUE(second->get_component<game::rocket_script>()->rocket_ready);
  EXPECT_FALSE(fourth->get_component<game::rocket_script>()->rocket_ready);
  EXPECT_EQ(e.Anti_tank_rocket_current, 1);
  EXPECT_FALSE(e.Rocket_slot_2_bool);
  g.fire_press();
  EXPECT_TRUE(fourth->get_component<game::rocket_script>()->rocket_ready);
  EXPECT_EQ(e.Anti_tank_rocket_current, 0);
  EXPECT_EQ(g.r.reload_status->text(), "before");  // the machine gun still has rounds
  g.fire_press();  // nothing left
  EXPECT_EQ(g.fired("rocket"), 2u);

  // Four empty slots take 4 of the 5 stored rockets, leaving 1.
  e.Anti_tank_rocket_stored_bullets = 5;
  g.reload();
  EXPECT_TRUE(e.Rocket_slot_1_bool && e.Rocket_slot_2_bool && e.Rocket_slot_3_bool && e.Rocket_slot_4_bool);
  EXPECT_EQ(e.Anti_tank_rocket_stored_bullets, 1);
  EXPECT_EQ(e.Anti_tank_rocket_current, 4);
  for (auto& loaded : e.all_rockets_loaded) {
    ASSERT_TRUE(loaded);
    // A loaded rocket has to be a child of the tower, or it would stay behind when the turret
    // turns.
    EXPECT_EQ(loaded->transform().parent(), &g.r.tower->transform());
  }
}

TEST(TankWeapons, LastRocketShowsEmptyOnlyWithTheMachineGunEmpty) {
  gunner g;
  auto& e = g.e;
  e.Anti_tank_rocket_stored_bullets = 1;
  g.select(3);
  g.reload();
  // The one condition that differs from the slot test above, where 5 rounds in the machine gun
  // left the status text alone.
  e.machine_gun_current = 0;
  g.fire_press();
  EXPECT_EQ(e.Anti_tank_rocket_current, 0);
  EXPECT_EQ(g.r.reload_status->text(), "Empty");
}

TEST(TankWeapons, CannonBurstEmptiesTheMagazineAndBlocksUntilReloadAndRelease) {
  gunner g;
  auto& e = g.e;
  // An empty template is enough, since the test counts fire events and does not follow the
  // grenades.
  auto& grenade = g.r.w.create_template("grenade_40mm");
  e._40mm_grenade = &grenade;
  e._40mm_magazine_current = 3;
  e._40mm_stored_bullets = 5;
  g.select(1);
  g.r.input.buttons.insert(button::Fire1);
  // At 0.5 s a shot, 2.4 s leaves time for a fourth, so a count of 3 shows that the magazine set
  // the limit and not the clock.
  g.r.steps(120);  // 2.4 s: three shots at 0.5 s each
  EXPECT_EQ(g.fired("40mm"), 3u);
  EXPECT_EQ(e._40mm_magazine_current, 0);
  EXPECT_EQ(g.r.reload_status->text(), "Empty");
  EXPECT_TRUE(e.in_shoot);  // ran dry with Fire1 held: blocked
  g.reload();               // Fire1 still held
  EXPECT_EQ(e._40mm_magazine_current, 5);
  g.r.steps(10);
  EXPECT_EQ(g.fired("40mm"), 3u);  // nothing until Fire1 is released
  g.r.input.buttons.erase(button::Fire1);
  // One frame with the button up clears the block left by running dry; the reload on its own did
  // not.
  g.r.step();
  EXPECT_FALSE(e.in_shoot);
  g.r.input.buttons.insert(button::Fire1);
  // Three steps are 0.06 s, well under the 0.5 s between shots, so exactly one more shot can
  // follow.
  g.r.steps(3);
  EXPECT_EQ(g.fired("40mm"), 4u);
}

TEST(TankWeapons, MachineGunShotsGoThroughTheShotQueueWithinTheSpread) {
  // The hull is held still because every shot is compared with the sight's axes as read after the
  // burst; recoil or settling would make them differ from the axes at the time of firing.
  gunner g(true);
  auto& e = g.e;
  e.machine_gun_current = 20;
  g.select(2);
  g.r.input.buttons.insert(button::Fire1);
  // 1.2 s at 0.1 s a shot gives about 12 shots. The check asks for 8, which leaves room for frame
  // rounding, and the 20 loaded rounds do not run out.
  g.r.steps(60);
  g.r.input.buttons.erase(button::Fire1);
  g.r.steps(5);
  auto shots = g.r.t.events("shot");
  ASSERT_GE(shots.size(), 8u);
  const vec3 forward = g.r.sight->transform().forward();
  const vec3 right = g.r.sight->transform().right();
  const vec3 up = g.r.sight->transform().up();
  for (auto& s : shots) {
    EXPECT_EQ(s["damage"], 900);
    const vec3 d{s["direction"][0], s["direction"][1], s["direction"][2]};
    // With both sideways parts at their limit of 0.01, a unit direction still has about 0.9999
    // along forward, which is where the 1e-4 tolerance comes from.
    EXPECT_NEAR(engine::dot(d, forward), 1, 1e-4);
    EXPECT_LE(std::fabs(engine::dot(d, right)), 0.01f + 1e-6f);
    EXPECT_LE(std::fabs(engine::dot(d, up)), 0.01f + 1e-6f);
  }
  EXPECT_EQ(e.machine_gun_current, 20 - static_cast<int>(g.fired("machine_gun")));
}

TEST(TankWeapons, CannonElevationStaysBetweenMinus10And35AndHoldsAgainstHullPitch) {
  gunner g(true);
  auto& e = g.e;
  auto& canon = g.r.canon->transform();
  g.r.input.axes[engine::axis::MouseY] = 5;
  // Input of 5 turns the cannon 5 degrees a step, so 20 steps would reach 100 without the stop at
  // 35.
  g.r.steps(20);
  EXPECT_NEAR(e.saved_canon_degree, 35, 1e-3);
  EXPECT_NEAR(canon.local_euler_angles().y, 35, 1e-3);
  EXPECT_EQ(g.r.canon_degree->text(), "35\u00b0");
  g.r.input.axes[engine::axis::MouseY] = -5;
  g.r.steps(40);
  // The saved angle is kept in the 0 to 360 range, so the lower stop of -10 is stored as 350 while
  // the display shows the signed value. Coming down from 35 takes 45 degrees, or 9 steps; the
  // other steps push against the stop.
  EXPECT_NEAR(e.saved_canon_degree, 350, 1e-3);
  EXPECT_EQ(g.r.canon_degree->text(), "-10\u00b0");
  // The hull pitches up by 2 degrees between two frames: the cannon turns 2 degrees the other way.
  g.r.input.axes[engine::axis::MouseY] = 1;
  g.r.steps(15);  // up to 5 degrees
  g.r.input.axes[engine::axis::MouseY] = 0;
  // A frame without mouse input comes before the reading, so the next change in the angle can come
  // from the hull alone.
  g.r.step();
  const float before = e.saved_canon_degree;
  // 358 is a pitch of -2 degrees. The cannon is at 5, so the correction of 2 brings it to 3.
  g.r.tank->transform().set_local_euler_angles({358, 0, 0});
  g.r.step();
  EXPECT_NEAR(e.canon_stable, 2, 1e-3);
  EXPECT_NEAR(e.saved_canon_degree, before - 2, 1e-3);
}

TEST(TankWeapons, RangeDisplayAndSightMarkerKeepTheirValuesOnEmptySky) {
  gunner g;
  auto& wall = g.r.w.create_object("wall");
  wall.set_layer(8);
  wall.transform().set_position({g.r.sight->transform().position().x, 2, 40});
  // The box is 1 deep around z = 40, so its near face is at 39.5, where the marker must land. The
  // range is measured from the sight, and its wider tolerance allows for where the sight sits.
  wall.add_component<engine::box_collider>().size = {20, 20, 1};
  auto& marker = g.r.w.create_object("marker");
  g.e.aim_point_rocket = &marker;
  g.r.steps(2);
  const std::string shown = g.r.distance_gui->text();
  EXPECT_EQ(shown.substr(0, 2), "  ");
  // The text is two spaces followed by the number, so the number is parsed from the third
  // character on.
  EXPECT_NEAR(std::stof(shown.substr(2)), 39, 1.5);
  const vec3 at = marker.transform().position();
  EXPECT_NEAR(at.z, 39.5f, 0.1f);
  g.r.input.axes[engine::axis::MouseX] = 90;  // turret round to the empty side
  g.r.step();
  g.r.input.axes[engine::axis::MouseX] = 0;
  g.r.steps(2);
  EXPECT_EQ(g.r.distance_gui->text(), shown);
  // Exact equality is intended: with nothing hit the marker must not be written at all, so its
  // position has to be the same float.
  EXPECT_EQ(marker.transform().position().z, at.z);
}

TEST(TankWeapons, DisablingTheVehicleClearsARunningReload) {
  gunner g;
  g.select(1);
  g.e._40mm_stored_bullets = 5;
  g.r.input.keys.insert(key::R);
  g.r.step();
  g.r.input.keys.erase(key::R);
  ASSERT_TRUE(g.e.in_reload);
  g.r.tank->set_active(false);
  g.r.tank->set_active(true);
  // No frame runs after the vehicle is switched back on, so the flags must be cleared by the
  // switching itself. A flag left set by the interrupted reload would keep the gun from being used
  // again.
  EXPECT_FALSE(g.e.in_reload);
  EXPECT_FALSE(g.e.in_shoot);
}

// A target that adds up the damage it receives, so a test can tell being out of reach (0) from
// being hit once or several times.
struct fake_head : engine::component, game::bunny_damage_target {
  int taken = 0;
  void take_dmg(int d) override { taken += d; }
  void Burn_me() override {}
  bool is_head_zone() const override { return false; }
};

TEST(TankRocket, FliesTowardsItsAimAndBlastsHeadsWithinEight) {
  vehicle_rig r;
  auto& props = r.w.create_object("props_active");
  auto& registry = props.add_component<game::find_destory_able_props>();
  auto& wall = r.w.create_object("wall");
  wall.set_tag("stone");
  wall.transform().set_position({0, 1, 30});
  wall.add_component<engine::box_collider>().size = {20, 4, 1};
  auto& near_head = r.w.create_object("near_head");
  // Placed by distance from the wall's near face at z = 29.5. The rocket's 0.2 trigger touches a
  // little earlier, near 29.3, which leaves the near head about 7.7 away and the far one about
  // 8.1, on either side of the radius of 8.
  near_head.transform().set_position({0, 1, 29.5f - 7.9f});
  auto& near_zone = near_head.add_component<fake_head>();
  auto& far_head = r.w.create_object("far_head");
  far_head.transform().set_position({0, 1, 29.5f - 8.3f});
  auto& far_zone = far_head.add_component<fake_head>();
  registry.objs_7 = {&near_head, &far_head};
  auto& aim = r.w.create_object("aim");
  aim.transform().set_position({0, 1, 40});
  auto& rocket = r.w.create_object("rocket");
  // Starts 3 to the side of the aim, so a shrinking x shows that the rocket steers and does not
  // just fly straight ahead.
  rocket.transform().set_position({3, 1, 0});
  auto& rb = rocket.add_component<engine::rigidbody>();
  rb.is_kinematic = true;
  auto& trigger = rocket.add_component<engine::sphere_collider>();
  trigger.is_trigger = true;
  trigger.radius = 0.2f;
  auto& rs = rocket.add_component<game::rocket_script>();
  rs.speed = 30;
  rs.dmg = 50;
  r.step();
  rs.rocket_ready = true;
  rs.aim = &aim;
  // 0.6 s at speed 30 is 18 units, so the rocket is still short of the wall when its x is read.
  // The 60 steps after that bring the flight to 54 units, more than enough to hit.
  r.steps(30);
  EXPECT_LT(std::fabs(rocket.transform().position().x), 3.0f);  // turning towards the aim
  r.steps(60);
  auto blasts = r.t.events("blast");
  ASSERT_FALSE(blasts.empty());
  // At least one full hit; the test allows for more than one blast before the rocket is gone.
  EXPECT_GE(near_zone.taken, 50);
  EXPECT_EQ(far_zone.taken, 0);
}

}  // namespace
