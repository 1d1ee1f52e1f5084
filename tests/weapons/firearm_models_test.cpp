// Where models differ from assault57: one case per special case of the model table, the camera
// variants, the iron-sight layouts and the pellet guns.
#include <cmath>
#include <set>

#include <gtest/gtest.h>

#include "weapons/firearm_rig.h"

namespace {

using engine::key;
using engine::vec3;
using weapon_testing::firearm_rig;
using weapon_testing::gun_parts;
using weapon_testing::state_of;

// Makes n objects under the gun, named prefix0 to prefix(n-1). The pointers come back in index
// order, so a test can wire entry k to slot k of a belt or cylinder.
std::vector<engine::game_object*> children(firearm_rig& r, gun_parts& g, const std::string& prefix, int n) {
  std::vector<engine::game_object*> out;
  for (int i = 0; i < n; ++i) out.push_back(&r.t.w.create_object(prefix + std::to_string(i), g.object));
  return out;
}

// Loops over the model table itself, so a row added there is tested without a change here. The
// expected pellet count and reach come from the same row.
TEST(FirearmModels, EveryModelRegistersItsShotsWithItsOwnReach) {
  for (const auto& m : game::firearm_models()) {
    SCOPED_TRACE(std::string(m.type));
    firearm_rig r;
    auto g = r.add_gun(std::string(m.type));
    // The shown_parts mask decides which meshes are wired. This has to happen before the first
    // step, when the gun starts to run.
    if (m.shown_parts & game::parts::belt)
      for (auto& b : g.gun->belt) b = &r.t.w.create_object("belt", g.object);
    if (m.shown_parts & game::parts::cylinder)
      for (auto& h : g.gun->bullet_heads) h = &r.t.w.create_object("head", g.object);
    if (m.shown_parts & game::parts::shell_in_hand) g.gun->bullet_mesh = &r.t.w.create_object("shell", g.object);
    r.step();  // pellet guns arm on a released trigger
    r.press_fire();
    // The trigger stays down for ten frames of 0.02 s, yet one load is expected, because add_gun
    // leaves full_auto unset.
    r.run(0.2);
    EXPECT_EQ(r.shot_count(), static_cast<std::size_t>(m.pellets));
    // A load makes one sound however many pellets it has. The ASSERT stops the test before
    // shots[0] is read from an empty list.
    const auto shots = r.sounds("shot");
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(shots[0]["max_distance"].get<float>(), m.reach);
    r.release_fire();
  }
}

TEST(FirearmModels, CameraVariants) {
  // Aiming with a sight mounted: full and seven-sight models ease toward the sight's position,
  // plain ones toward aim_cam; single-red-dot models keep easing to the red dot during a reload.
  struct variant {
    const char* type;
    game::attachment sight;
    bool to_sight;
  };
  for (const auto& v : {variant{"assault57", game::scope_c, true}, variant{"buzzsub", game::scope_c, false},
                        variant{"buzzsub", game::scope_b, true}, variant{"scorp6", game::red_dot_a, false},
                        variant{"pistol9", game::red_dot_a, true}}) {
    SCOPED_TRACE(std::string(v.type) + " " + std::string(game::attachment_names[v.sight]));
    firearm_rig r;
    auto g = r.add_gun(v.type);
    g.gun->mounted[v.sight] = true;
    // The sight sits at y 0.5 while add_gun puts aim_cam at y 0.1, so the final height tells which
    // target the camera eased to.
    g.gun->sight_cam[v.sight] = {0, 0.5f, 0};
    g.gun->change_equipment();
    r.aim(true);
    // Fifty frames let the easing settle; the 1e-3 tolerance below depends on that.
    r.run(1.0);
    const vec3 p = g.cam->transform().local_position();
    // Seven sights have no scope_c step (and the scope test keeps them off aim_cam); plain has no sight step.
    if (v.to_sight) {
      EXPECT_NEAR(p.y, 0.5f, 1e-3f);
    } else {
      // The bound of 0.2 lies above aim_cam's 0.1 and well below the sight's 0.5, so it accepts a
      // camera on aim_cam or one that stayed near idle.
      EXPECT_LT(p.y, 0.2f);
    }
    if (std::string(v.type) == "pistol9") {
      // With 3 of 30 cartridges R can start a reload; a full magazine would ignore the key.
      g.gun->magazine_current = 3;
      r.hold({key::R});
      r.step();
      r.hold({});
      r.run(0.5);
      // The reload's ease toward idle_cam still runs, but the red dot blend follows it every tick.
      EXPECT_GT(g.cam->transform().local_position().y, 0.25f) << "the red dot blend ignores the reload";
    }
  }
  // During a reload a full-variant gun eases back toward idle_cam, whatever the aim button says.
  firearm_rig r;
  auto g = r.add_gun("assault57");
  g.gun->magazine_current = 3;
  r.aim(true);
  r.run(1.0);
  // No sight is mounted here, so the camera settles on aim_cam, y 0.1.
  EXPECT_NEAR(g.cam->transform().local_position().y, 0.1f, 1e-3f);
  r.hold({key::R});
  r.step();
  r.hold({});
  // Half a second is well inside the 1.2581 s reload of a partly filled assault57, so the camera
  // is measured while the reload still runs and aim is still held.
  r.run(0.5);
  EXPECT_NEAR(g.cam->transform().local_position().y, 0.0f, 1e-3f);
}

TEST(FirearmModels, IronSightLayouts) {
  struct layout {
    const char* type;
    bool front_back;  // front_sight / back_sight, else sight_a / sight_b
    vec3 first_up, first_folded;
    bool first_hidden_when_folded;
  };
  const layout layouts[] = {
      {"tarusk", true, {-74, -89, 0.001f}, {70, 47, -40}, false},
      {"mkb16", true, {0, 0, 0}, {0, 0, 0}, true},
      {"sturmgewehr46", false, {0, 0, 0}, {-188.458f, -90, -1.525879e-5f}, false},
      {"sce5", false, {-89.97201f, 0, 91}, {-0.028f, 90.00001f, 1}, false},
      {"buzzsub", false, {-89.55601f, 89.99999f, 0}, {12, 89.99999f, 0}, false},
  };
  // Compares rotations instead of raw angles, since different Euler triples can describe the same
  // orientation, such as -90 and 270 degrees. Forward alone would miss a roll, so up is compared
  // too. A dot product above 0.9999 allows a difference of about 0.8 degrees.
  auto same = [](vec3 a, vec3 b) {
    const auto qa = engine::quat::euler(a), qb = engine::quat::euler(b);
    return engine::dot(qa * vec3::forward(), qb * vec3::forward()) > 0.9999f &&
           engine::dot(qa * vec3::up(), qb * vec3::up()) > 0.9999f;
  };
  for (const auto& l : layouts) {
    SCOPED_TRACE(l.type);
    firearm_rig r;
    auto g = r.add_gun(l.type);
    auto& first = r.t.w.create_object("first", g.object);
    // The second sight is wired so that the pair is complete, but the checks below look at the
    // first one.
    auto& second = r.t.w.create_object("second", g.object);
    (l.front_back ? g.gun->front_sight : g.gun->sight_a) = &first;
    (l.front_back ? g.gun->back_sight : g.gun->sight_b) = &second;
    // This is the folded x angle that the buzzsub row expects, 12. The other rows expect fixed
    // angles whatever this field holds.
    g.gun->sight_a_rot_on_scope = 12;
    // The sights were wired after add_gun, so start_weapon is called by hand to put them in their
    // upright pose. No frame runs in this test.
    g.gun->start_weapon();
    EXPECT_TRUE(first.active_self());
    // For these two models the zero first_up in the table is never compared; the test asks just
    // that the sight is active.
    if (std::string(l.type) != "sturmgewehr46" && std::string(l.type) != "mkb16") {
      EXPECT_TRUE(same(first.transform().local_euler_angles(), l.first_up));
    }
    g.gun->mounted[game::red_dot_a] = true;
    g.gun->change_equipment();
    if (l.first_hidden_when_folded) {
      EXPECT_FALSE(first.active_self());
    } else {
      EXPECT_TRUE(same(first.transform().local_euler_angles(), l.first_folded));
    }
    g.gun->mounted[game::red_dot_a] = false;
    g.gun->change_equipment();
    // Taking the red dot off does not raise front_sight again. A hidden sight passes as well,
    // which covers mkb16. The sight_a models are not checked after the sight comes off.
    if (l.front_back) {
      EXPECT_TRUE(!first.active_self() || same(first.transform().local_euler_angles(), l.first_folded))
          << "folded sights stay folded";
    }
  }
}

TEST(FirearmModels, MachineGunBeltHidesAndTheReloadShowsItLater) {
  firearm_rig r;
  auto g = r.add_gun("machine_gun");
  auto belt = children(r, g, "bullet_", 12);
  for (int k = 0; k < 12; ++k) g.gun->belt[k] = belt[k];
  g.gun->magazine_current = 5;
  r.press_fire();
  // One frame for the trigger to start the routine, one for its shot.
  r.step();
  r.step();
  // Five links stay visible, matching the 5 cartridges present when the shot was fired: 12 - 5 =
  // 7, so indices 0 to 6 are hidden and 7 to 11 remain.
  for (int k = 0; k < 12; ++k) EXPECT_EQ(belt[k]->active_self(), k >= 7) << "bullet_" << k + 1;
  r.release_fire();
  // Outlasts the 0.1 s firerate pause, after which the cartridge is taken and the count drops from
  // 5 to 4.
  r.run(0.3);
  r.hold({key::R});
  r.step();
  r.hold({});
  EXPECT_EQ(state_of(g), 5);
  EXPECT_EQ(r.sounds("belt_reload").size(), 1u);
  // Together with the R frame this is about 2.40 s, just short of the 2.415 s at which the belt
  // returns. The next 0.06 s crosses that point.
  r.run(2.38);
  EXPECT_FALSE(belt[0]->active_self());
  r.run(0.06);
  for (auto* b : belt) EXPECT_TRUE(b->active_self()) << "shown 2.415 s after the reload starts";
  EXPECT_EQ(g.gun->magazine_current, 4);
  r.run(1.95);
  EXPECT_EQ(g.gun->magazine_current, 4);
  r.run(0.1);
  EXPECT_EQ(g.gun->magazine_current, 30) << "the counters change 2 s later";
  // The dry trigger shows the idle or aim pose.
  g.gun->magazine_current = 0;
  r.press_fire();
  r.aim(true);
  r.step();
  EXPECT_EQ(state_of(g), 4);
}

TEST(FirearmModels, RevolverCylinderAndItsReload) {
  firearm_rig r;
  auto g = r.add_gun("revolver");
  auto heads = children(r, g, "head_", 6);
  // The order matters: the cylinder empties from the highest index down, so shot 1 hides heads[5]
  // and shot 6 hides heads[0].
  for (int h = 0; h < 6; ++h) g.gun->bullet_heads[h] = heads[h];
  auto& loader = r.t.w.create_object("loader", g.object);
  g.gun->Insert_bullets = &loader;
  g.gun->magazine_max = 6;
  g.gun->magazine_current = 6;
  // Runs the setup again now that the heads and the loader are wired; the loader must start
  // hidden.
  g.gun->start_weapon();
  EXPECT_FALSE(loader.active_self());
  for (int shot = 1; shot <= 6; ++shot) {
    r.press_fire();
    r.run(0.1);
    // The release lets the next press count as a new pull, so the loop fires exactly six shots.
    r.release_fire();
    r.run(0.1);
    EXPECT_FALSE(heads[6 - shot]->active_self()) << "after shot " << shot;
    if (shot == 1) {
      // The neighbour must still be visible, which shows that one shot hides one head.
      EXPECT_TRUE(heads[4]->active_self());
    }
  }
  for (auto& e : r.t.events("spawn")) EXPECT_NE(e["from"], "template:bullet_shell") << "no casing";
  r.hold({key::R});
  r.step();
  r.hold({});
  // The loader is looked at twice: about 1.1 s into the reload it is in view, and about 2.5 s in
  // it is gone and the six cartridges are back.
  r.run(1.1);
  EXPECT_TRUE(loader.active_self());
  r.run(1.4);
  EXPECT_FALSE(loader.active_self());
  EXPECT_EQ(g.gun->magazine_current, 6);
  for (auto* h : heads) EXPECT_TRUE(h->active_self());
  EXPECT_FALSE(g.gun->in_shoot);
}

TEST(FirearmModels, ReloadTimesOfTheSpecialRows) {
  struct timing {
    const char* type;
    int current;
    float seconds;
    int state;
    const char* clip;
  };
  // nsp has separate times, states and clips for an empty and a partly filled magazine.
  // hunter_rifle uses one set for both, so its two rows differ in the starting count alone.
  for (const auto& k : {timing{"nsp", 0, 0.999f, 11, "reload_empty"}, timing{"nsp", 3, 1.374f, 10, "reload_unempty"},
                        timing{"hunter_rifle", 0, 1.708f, 5, "reload_unempty"}, timing{"hunter_rifle", 3, 1.708f, 5, "reload_unempty"}}) {
    SCOPED_TRACE(std::string(k.type) + " " + std::to_string(k.current));
    firearm_rig r;
    auto g = r.add_gun(k.type);
    g.gun->magazine_current = k.current;
    r.hold({key::R});
    r.step();
    r.hold({});
    EXPECT_FLOAT_EQ(g.gun->reload_time, k.seconds);
    EXPECT_EQ(state_of(g), k.state);
    EXPECT_EQ(r.sounds(k.clip).size(), 1u);
    // Brackets the moment of the refill. For 0.999 s this runs 48 frames, or 0.96 s, with the
    // count unchanged; four more frames reach 1.04 s, when the magazine must be full.
    r.run(k.seconds - 0.04f);
    EXPECT_EQ(g.gun->magazine_current, k.current);
    r.run(0.08);
    EXPECT_EQ(g.gun->magazine_current, 30);
  }
}

TEST(FirearmModels, KickAndSuppressorSpecialCases) {
  // russian_sniper never moves the view; clustersub with "Suppressor_b" plays the silenced clip
  // and still kicks fully.
  {
    firearm_rig r;
    auto g = r.add_gun("russian_sniper");
    g.gun->vertical_force = 5;
    // A frame passes before the pitch is read, so the reference is taken from a running view.
    r.step();
    const float pitch = r.c->saved_roation_X;
    r.press_fire();
    r.run(0.2);
    EXPECT_EQ(r.shot_count(), 1u);
    // Exact equality is intended: even a tiny kick would fail, although vertical_force is 5.
    EXPECT_EQ(r.c->saved_roation_X, pitch);
  }
  {
    firearm_rig r;
    auto g = r.add_gun("clustersub");
    g.gun->suppressor_clusterSub_bool = true;
    g.gun->vertical_force = 6;
    g.gun->change_equipment();
    r.step();
    const float pitch = r.c->saved_roation_X;
    r.press_fire();
    r.run(0.2);
    ASSERT_EQ(r.sounds("silenced").size(), 1u);
    EXPECT_EQ(r.sounds("silenced")[0]["max_distance"].get<float>(), 50.0f);
    // A kick cut to a third could reach 6 / 3 = 2 degrees at most, so a change beyond -2 proves
    // the full force was used. It depends on the seeded random draw.
    EXPECT_LT(r.c->saved_roation_X - pitch, -2.0f + 1e-4f) << "the full kick (this seed draws more than a third)";
  }
}

TEST(FirearmModels, PhysicsTickModelsStepOnTheFixedStep) {
  firearm_rig r;
  auto g = r.add_gun("rp9");
  g.gun->Power_bolt = 1;
  // Frames of a tenth of a fixed step: the bolt falls only when a fixed step runs.
  for (int i = 0; i < 9; ++i) r.t.w.frame(0.002f);
  EXPECT_FLOAT_EQ(g.gun->Power_bolt, 1.0f);
  r.t.w.frame(0.002f);
  // The tenth frame lands right on the step boundary, where rounding may go either way. The
  // eleventh makes sure one fixed step has run, and a second is still far off.
  r.t.w.frame(0.002f);
  EXPECT_FLOAT_EQ(g.gun->Power_bolt, 1.0f - 0.07f);
}

// ---- pellet guns ---------------------------------------------------------------------------------

struct pellet_rig : firearm_rig {
  gun_parts g;
  // The closing step shows the gun a released trigger, which arms it, so a test may press fire at
  // once. Tests set magazine_current themselves, since add_gun leaves 30 there, above this maximum
  // of 8.
  explicit pellet_rig(const char* type) {
    g = add_gun(type);
    g.gun->bullet_mesh = &t.w.create_object("shell_in_hand", g.object);
    g.gun->spread_height = 0.05f;
    g.gun->magazine_max = 8;
    step();
  }
};

TEST(PelletGuns, OnePullRegistersTheWholeLoadThenPumps) {
  pellet_rig r("pumpgun_a");
  r.g.gun->magazine_current = 1;
  r.press_fire();
  r.step();
  r.step();  // the load
  EXPECT_EQ(r.g.gun->magazine_current, 0) << "the shell is spent at once";
  EXPECT_TRUE(r.sounds("pump").empty());
  // The shot events are read one frame after the load was registered.
  r.step();
  const auto shots = r.t.events("shot");
  ASSERT_EQ(shots.size(), 7u);
  // A set drops equal values, so seven entries mean seven different horizontal offsets.
  std::set<float> offsets;
  for (auto& s : shots) {
    EXPECT_EQ(s["frame"], shots[0]["frame"]);
    EXPECT_LE(std::fabs(s["direction"][0].get<float>()), 0.05f + 1e-6f);
    offsets.insert(s["direction"][0].get<float>());
  }
  EXPECT_EQ(offsets.size(), 7u) << "each pellet draws its own offset";
  r.run(0.06);
  EXPECT_EQ(r.sounds("pump").size(), 1u);
  EXPECT_EQ(r.g.gun->current_spread, 0.05f) << "the spread never grows";
}

TEST(PelletGuns, SemiAutomaticNeedsANewPressPerLoad) {
  pellet_rig r("shotgun3");
  r.g.gun->magazine_current = 5;
  r.press_fire();
  // A long hold, to show that neither time nor the remaining shells start a second load.
  r.run(1.5);
  EXPECT_EQ(r.shot_count(), 10u) << "one load of ten";
  r.release_fire();
  // The gun has to see a frame with the trigger up before the next press counts.
  r.step();
  r.press_fire();
  r.run(0.3);
  EXPECT_EQ(r.shot_count(), 20u);
}

TEST(PelletGuns, ShellByShellReload) {
  struct chain {
    const char* type;
    int current, stored, max;
    // The smaller of the free room and the reserve: pumpgun_a has room for 4 - 1 = 3 but 2 in
    // reserve, so 2 go in; clusterShotgun has room for 2 and loads 2 of its 5.
    int shells;  // shells loaded
    bool pump;   // the closing pump plays
  };
  for (const auto& k : {chain{"shotgun3", 0, 10, 4, 4, true}, chain{"pumpgun_a", 1, 2, 4, 2, false},
                        chain{"clusterShotgun", 2, 5, 4, 2, true}}) {
    SCOPED_TRACE(k.type);
    pellet_rig r(k.type);
    r.g.gun->magazine_current = k.current;
    r.g.gun->stored_bullets = k.stored;
    r.g.gun->magazine_max = k.max;
    r.hold({key::R});
    r.step();
    r.hold({});
    EXPECT_TRUE(r.g.gun->in_reload);
    // Long enough for the longest chain here, four shells, to finish along with its pump.
    r.run(5.0);
    EXPECT_EQ(r.g.gun->magazine_current, k.current + k.shells);
    EXPECT_EQ(r.g.gun->stored_bullets, k.stored - k.shells);
    EXPECT_EQ(r.sounds("shell").size(), static_cast<std::size_t>(k.shells)) << "one sound per shell";
    EXPECT_EQ(r.sounds("pump").size(), k.pump ? 1u : 0u);
    EXPECT_FALSE(r.g.gun->in_reload);
  }
  // The pump does not block firing: in_reload is already false.
  pellet_rig r("shotgun3");
  // One free place means a single shell, so the reload is short and the pump follows soon after
  // it.
  r.g.gun->magazine_current = 3;
  r.g.gun->stored_bullets = 5;
  r.g.gun->magazine_max = 4;
  r.hold({key::R});
  r.step();
  r.hold({});
  // Stops once the pump has sounded, so that the press below comes right behind it.
  r.run(1.05);
  ASSERT_EQ(r.sounds("pump").size(), 1u);
  EXPECT_FALSE(r.g.gun->in_reload);
  r.press_fire();
  r.run(0.1);
  EXPECT_EQ(r.shot_count(), 10u);
}

}  // namespace
