// The attachment pickup rules on the carried gun: acceptance, what each rule displaces and drops,
// the click, the extra flags, and refusals that leave the pickup in the level.
#include <gtest/gtest.h>

#include "game/player/attachment_rules.h"
#include "weapons/firearm_rig.h"

namespace {

using game::attachment;
using weapon_testing::firearm_rig;

/// A player carrying gun `type` (selected through its pickup key), with every attachment's pickup
/// template on the controller.
struct mount_rig : firearm_rig {
  weapon_testing::gun_parts g;
  explicit mount_rig(const std::string& type) {
    g = add_gun(type, false);
    const auto* row = game::find_firearm_model(type);
    const auto i = static_cast<std::size_t>(game::roster_index(row->key));
    c->weapons[i].active = g.object;
    c->weapons[i].flag_object = g.object;
    for (std::size_t k = 0; k < game::attachment_drop_keys.size(); ++k)
      c->attachment_drops[k] = &t.w.create_template(std::string(game::attachment_drop_keys[k]));
    c->click = weapon_testing::clip("click");
    step();
    c->picking_up(std::string(row->key));
  }
  /// Picks `key` up as the use action does; true when the pickup was taken.
  bool pick(const std::string& key) {
    c->destroy = false;
    c->picking_up(key);
    return c->destroy;
  }
  bool& flag(attachment a) { return g.gun->mounted[a]; }
  std::vector<std::string> dropped() const {
    std::vector<std::string> out;
    for (auto& e : t.events("spawn")) {
      const std::string from = e["from"];
      if (from.rfind("template:", 0) == 0 && game::attachment_key_named(from.substr(9))) out.push_back(from.substr(9));
    }
    return out;
  }
  std::size_t clicks() const {
    std::size_t n = 0;
    for (auto& e : t.events("sound")) n += e.value("clip", std::string()) == "click";
    return n;
  }
};

TEST(AttachmentRules, TwoMountRailKeepsTheOtherMount) {
  mount_rig r("assault57");
  r.flag(game::laser_a) = true;
  EXPECT_TRUE(r.pick("lamp_a"));
  EXPECT_TRUE(r.flag(game::lamp_a));
  EXPECT_TRUE(r.flag(game::laser_a)) << "a different mount";
  EXPECT_TRUE(r.g.gun->Equipment_holder_b_bool);
  EXPECT_TRUE(r.dropped().empty());
  EXPECT_EQ(r.clicks(), 1u);
  // Same mount: lamp_laser_a and laser_a share mount 2.
  EXPECT_TRUE(r.pick("lamp_laser_a"));
  EXPECT_EQ(r.dropped(), std::vector<std::string>{"laser_a"});
  EXPECT_FALSE(r.flag(game::laser_a));
  EXPECT_TRUE(r.flag(game::lamp_laser_a));
  // The key already mounted stays mounted and drops nothing.
  EXPECT_TRUE(r.pick("lamp_laser_a"));
  EXPECT_EQ(r.dropped().size(), 1u);
  EXPECT_TRUE(r.flag(game::lamp_laser_a));
}

TEST(AttachmentRules, DisplacedAttachmentsDropAtThePlayer) {
  struct example {
    const char* gun;
    attachment mounted;
    const char* key;
    std::vector<std::string> drops;
    attachment now;
  };
  const example examples[] = {
      {"assault57", game::lamp_laser_a, "laser_a", {"lamp_laser_a"}, game::laser_a},
      {"buzzsub", game::lamp_laser_b, "laser_a", {"lamp_laser_b"}, game::laser_a},      // rule B
      {"pistol9", game::laser_a, "laser_a", {"laser_a"}, game::laser_a},                 // B: same key drops and remounts
      {"sce5", game::scope_b, "red_dot_c", {"scope_b"}, game::red_dot_c},               // rule S
      {"assault57", game::suppressor_a, "suppressor_d", {"suppressor_a"}, game::suppressor_d},  // rule U
  };
  for (const auto& k : examples) {
    SCOPED_TRACE(std::string(k.gun) + " " + k.key);
    mount_rig r(k.gun);
    r.flag(k.mounted) = true;
    EXPECT_TRUE(r.pick(k.key));
    EXPECT_EQ(r.dropped(), k.drops);
    EXPECT_TRUE(r.flag(k.now));
    if (k.mounted != k.now) {
      EXPECT_FALSE(r.flag(k.mounted));
    }
    int mounted = 0;
    for (bool f : r.g.gun->mounted) mounted += f;
    EXPECT_EQ(mounted, 1) << "only the new attachment is mounted";
    const auto spawns = r.t.events("spawn");
    const auto& last = spawns.back();
    EXPECT_NEAR(last["position"][1].get<float>(), r.player->transform().position().y, 1e-4f) << "at the player's position";
  }
  // A dropped "suppressor_d" appears 2 units higher.
  mount_rig r("assault57");
  r.c->Drop("suppressor_d");
  EXPECT_NEAR(r.t.events("spawn").back()["position"][1].get<float>(), r.player->transform().position().y + 2, 1e-4f);
}

TEST(AttachmentRules, RefusedPickupsStayWithoutASound) {
  struct refusal {
    const char* gun;
    const char* key;
  };
  for (const auto& k : {refusal{"streetsub", "red_dot_a"}, refusal{"clustersub", "suppressor_a"},
                        refusal{"pistol9", "lamp_a"}, refusal{"auge", "scope_a"}, refusal{"assault57", "Suppressor_b"},
                        refusal{"assault57", "bayonet"}}) {
    SCOPED_TRACE(std::string(k.gun) + " " + k.key);
    mount_rig r(k.gun);
    EXPECT_FALSE(r.pick(k.key));
    EXPECT_EQ(r.clicks(), 0u);
    for (bool f : r.g.gun->mounted) EXPECT_FALSE(f);
  }
}

TEST(AttachmentRules, IntegralSuppressorOfClustersub) {
  mount_rig r("clustersub");
  r.g.gun->shoot_origin_suppresor = {0, 0, 1.1f};
  EXPECT_TRUE(r.pick("Suppressor_b"));
  EXPECT_TRUE(r.g.gun->suppressor_clusterSub_bool);
  EXPECT_TRUE(r.dropped().empty());
  EXPECT_EQ(r.g.muzzle_point->transform().local_position().z, 1.1f) << "change_equipment ran";
}

TEST(AttachmentRules, SightPickupFoldsTheIronSightsOfTarusk) {
  mount_rig r("tarusk");
  auto& front = r.t.w.create_object("front", r.g.object);
  auto& back = r.t.w.create_object("back", r.g.object);
  r.g.gun->front_sight = &front;
  r.g.gun->back_sight = &back;
  r.g.gun->change_equipment();
  EXPECT_NEAR(front.transform().local_euler_angles().x, 360 - 74, 1e-2f) << "unfolded";
  EXPECT_TRUE(r.pick("scope_a"));
  // The rule clears both flags; change_equipment then folds the sights for the mounted scope.
  EXPECT_TRUE(r.g.gun->front_sight_bool && r.g.gun->back_sight_bool);
  EXPECT_NEAR(front.transform().local_euler_angles().x, 70, 1e-2f) << "folded";
}

TEST(AttachmentRules, NoCarriedGunFlagRefusesEveryAttachment) {
  // The grenade (no flag) carried, or nothing carried: every attachment key is refused.
  firearm_rig r;
  auto& grenade = r.t.w.create_object("grenade", r.player);
  r.c->weapons[static_cast<std::size_t>(game::roster_index("grenade"))].active = &grenade;
  r.c->click = weapon_testing::clip("click");
  r.step();
  for (auto name : game::attachment_key_names) {
    r.c->destroy = false;
    r.c->picking_up(std::string(name));
    EXPECT_FALSE(r.c->destroy) << name;
  }
  EXPECT_TRUE(r.t.events("sound").empty());
}

TEST(AttachmentRules, AcceptanceTableAgreesWithTheModelsItMounts) {
  // Every key a gun accepts names a mount flag that gun has.
  for (const auto& row : game::acceptance_table()) {
    SCOPED_TRACE(std::string(row.component));
    mount_rig r(std::string(row.component));
    for (std::size_t i = 0; i < game::attachment_key_names.size(); ++i) {
      const auto k = static_cast<game::attachment_key>(i);
      if (!row.accepts(k)) continue;
      const std::string flag = k == game::attachment_key::Suppressor_b ? "suppressor_clusterSub_bool"
                                                                        : std::string(game::attachment_key_names[i]) + "_bool";
      EXPECT_NE(r.g.gun->mount_flag(flag), nullptr) << flag;
    }
  }
}

}  // namespace
