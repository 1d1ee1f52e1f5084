// The player's weapon roster: selection, pickups, drops and the ammunition line.
#include <gtest/gtest.h>

#include "player/calls_fakes.h"
#include "player/player_rig.h"

namespace {

using game::roster_index;
using player_testing::player_rig;

/// A player whose roster entries `keys` have a carried object (with a recording weapon), an icon
/// and a drop template; `active` names the entries whose carried object is active at start.
struct roster_rig : player_rig {
  // Pointers to objects the test world owns, kept so that a test can look at them after a swap.
  struct entry {
    engine::game_object* carried = nullptr;
    engine::game_object* icon = nullptr;
    calls_fakes::fake_weapon* weapon = nullptr;
  };
  std::map<std::string, entry> entries;
  engine::text_mesh* ammo = nullptr;

  // Both lists hold roster keys. Each index goes into c->weapons without a check, and every name
  // in active must also be in keys, because entries[k] would otherwise make an empty entry whose
  // null carried pointer is then dereferenced.
  roster_rig(std::initializer_list<const char*> keys, std::initializer_list<const char*> active) {
    ammo = &t.w.create_object("ammo", player).add_component<engine::text_mesh>();
    c->ammo_gui = ammo;
    for (const char* k : keys) {
      const auto i = static_cast<std::size_t>(roster_index(k));
      entry e;
      e.carried = &t.w.create_object(std::string("carried_") + k, player);
      e.weapon = &e.carried->add_component<calls_fakes::fake_weapon>();
      // Objects are made inactive first; only the names in active are switched on once all entries
      // are wired. This happens before the first step, where the controller picks its start
      // weapon.
      e.carried->set_active(false);
      e.icon = &t.w.create_object(std::string("icon_") + k, player);
      e.icon->set_active(false);
      c->weapons[i].active = e.carried;
      c->weapons[i].icon = e.icon;
      c->weapons[i].drop = &t.w.create_template(std::string("drop_") + k);
      entries[k] = e;
    }
    for (const char* k : active) entries[k].carried->set_active(true);
  }
  bool flag(const char* key) const { return c->weapons[static_cast<std::size_t>(roster_index(key))].flag; }
  // Sums the flags over the whole roster, so a flag left behind on another entry shows as well.
  int flags_set() const {
    int n = 0;
    for (auto& w : c->weapons) n += w.flag;
    return n;
  }
  // Spawn events whose source name starts with "template:drop_", the prefix this rig gives its
  // drop templates; rfind with position 0 matches at the start only. Other spawns are left out.
  std::vector<nlohmann::json> drops() const {
    std::vector<nlohmann::json> out;
    for (auto& e : t.events("spawn"))
      if (e["from"].get<std::string>().rfind("template:drop_", 0) == 0) out.push_back(e);
    return out;
  }
};

TEST(Inventory, PickingUpWithNothingCarriedDropsNothing) {
  roster_rig r({"Assault57"}, {});
  r.step();
  EXPECT_EQ(r.c->carried_index(), -1);
  EXPECT_EQ(r.flags_set(), 0);
  // Cleared first, so that the true read afterwards can only have been set by the pickup.
  r.c->destroy = false;
  r.c->picking_up("Assault57");
  EXPECT_TRUE(r.c->destroy);
  EXPECT_TRUE(r.drops().empty());
  EXPECT_EQ(r.c->carried_index(), roster_index("Assault57"));
  EXPECT_TRUE(r.flag("Assault57"));
  EXPECT_TRUE(r.entries["Assault57"].icon->active_self());
  EXPECT_EQ(r.entries["Assault57"].weapon->starts, 1);
}

TEST(Inventory, SwappingDropsTheOldWeaponAboveThePlayerWithItsRotation) {
  roster_rig r({"Assault57", "pistol"}, {"Assault57"});
  // A turned player makes the copied rotation visible; at 0 degrees an ignored rotation would pass
  // too.
  r.player->transform().set_euler_angles({0, 90, 0});
  r.step();
  r.c->picking_up("pistol");
  const auto drops = r.drops();
  ASSERT_EQ(drops.size(), 1u);
  EXPECT_EQ(drops[0]["from"], "template:drop_Assault57");
  const auto at = r.player->transform().position();
  EXPECT_NEAR(drops[0]["position"][1].get<float>(), at.y + 2, 1e-5f);
  auto* copy = r.t.w.find("drop_Assault57");
  ASSERT_NE(copy, nullptr);
  EXPECT_NEAR(copy->transform().euler_angles().y, 90, 1e-3f);
  for (auto& [key, e] : r.entries) {
    const bool is_new = key == "pistol";
    EXPECT_EQ(e.carried->active_self(), is_new) << key;
    EXPECT_EQ(e.icon->active_self(), is_new) << key;
    // At least one call is asked for rather than an exact count, and that includes the weapon
    // being picked up, which is put away before it is selected.
    EXPECT_GE(e.weapon->turn_offs, 1) << key << ": every weapon is put away";
  }
  EXPECT_TRUE(r.flag("pistol"));
  EXPECT_FALSE(r.flag("Assault57"));
  // The same kind again: a copy is dropped and the weapon is selected anew.
  r.c->picking_up("pistol");
  EXPECT_EQ(r.drops().size(), 2u);
  // The first start came with the swap and the second with picking up the same kind, so selecting
  // the weapon already carried is not skipped.
  EXPECT_EQ(r.entries["pistol"].weapon->starts, 2);
}

// The blast_set entry has no flag of its own, so selecting it leaves none set while
// carried_index() still names it. A flag count of 0 therefore doesn't mean empty hands.
TEST(Inventory, FlaglessWeaponClearsEveryFlag) {
  roster_rig r({"Assault57", "blast_set"}, {"Assault57"});
  r.step();
  EXPECT_EQ(r.flags_set(), 1);
  r.c->picking_up("blast_set");
  EXPECT_EQ(r.flags_set(), 0);
  EXPECT_EQ(r.c->carried_index(), roster_index("blast_set"));
}

TEST(Inventory, KeysThatDifferFromTheirFieldNamesSelectTheirEntries) {
  // Authored through the controller's fields by name, as a level does.
  struct alias {
    const char* key;
    const char* carried_field;
    const char* drop_field;
  };
  const alias aliases[] = {{"pistol", "active_pistol9", "drop_pistol9"},
                           {"axe", "active_fireaxe", "drop_fireaxe"},
                           {"crowbar", "active_crowbar", "drop_crowbar"},
                           {"hunter_rifle", "active_hunterrifle", "drop_hunterrifle"}};
  for (const auto& a : aliases) {
    SCOPED_TRACE(a.key);
    player_rig r;
    const auto* type = r.c->type();
    ASSERT_NE(type, nullptr);
    // Writes an object reference through the controller's reflected field of that name, the way
    // level data reaches it, so a wrong mapping from field to entry isn't hidden.
    auto set = [&](const char* field, engine::game_object* o) {
      const auto* f = type->find_field(field);
      ASSERT_NE(f, nullptr) << field;
      *static_cast<engine::object_ref*>(f->access(r.c)) = o;
    };
    auto& carried = r.t.w.create_object("carried", r.player);
    carried.set_active(false);
    auto& old = r.t.w.create_object("old", r.player);
    set(a.carried_field, &carried);
    set("active_tarusk", &old);
    set("drop_tarusk", &r.t.w.create_template("tarusk_pickup"));
    set(a.drop_field, &r.t.w.create_template("own_pickup"));
    r.step();
    r.c->picking_up(a.key);
    EXPECT_TRUE(carried.active_self());
    EXPECT_FALSE(old.active_self());
    // Going back to tarusk makes the aliased weapon the old one, which forces its drop template
    // into use. The first pickup could only test the carried field, since what it dropped was
    // tarusk.
    r.c->picking_up("tarusk");
    EXPECT_NE(r.t.w.find("own_pickup"), nullptr) << "dropped through its own drop template";
  }
}

TEST(Inventory, TheFirstActiveWeaponInRosterOrderIsCarriedAtStart) {
  // tarusk is listed first here but stands behind pistol in the roster, so the result shows that
  // the order of creation has no say.
  roster_rig r({"Assault57", "tarusk", "pistol"}, {"tarusk", "pistol"});
  r.step();
  EXPECT_EQ(r.c->carried_index(), roster_index("pistol"));
  // The second active weapon is switched off without ever having been started.
  EXPECT_FALSE(r.entries["tarusk"].carried->active_self());
  EXPECT_EQ(r.entries["tarusk"].weapon->starts, 0);
  EXPECT_TRUE(r.flag("pistol"));
  EXPECT_TRUE(r.drops().empty()) << "the start selection drops nothing";
}

TEST(Inventory, AmmunitionLineFormPerWeapon) {
  struct row {
    const char* key;
    const char* line;
  };
  // With 7 in the magazine and 90 stored, the rifle shows both numbers, blast_set and grenade show
  // the magazine's number twice, and the two melee weapons show no numbers.
  for (const row& k : {row{"Assault57", "7 / 90"}, row{"blast_set", "7 / 7"}, row{"grenade", "7 / 7"},
                       row{"axe", " & "}, row{"crowbar", " & "}}) {
    SCOPED_TRACE(k.key);
    roster_rig r({k.key}, {k.key});
    r.entries[k.key].weapon->magazine_current = 7;
    r.entries[k.key].weapon->stored_bullets = 90;
    r.step();
    EXPECT_EQ(r.ammo->text(), k.line);
  }
  roster_rig none({"Assault57"}, {});
  none.ammo->set_text("kept");
  none.step();
  EXPECT_EQ(none.ammo->text(), "kept") << "with no weapon carried the text is left alone";
}

TEST(Inventory, UnknownKeyLeavesThePickupAndNothingChanges) {
  roster_rig r({"Assault57"}, {"Assault57"});
  r.step();
  r.c->destroy = false;
  // A key outside the roster leaves destroy false, which tells the caller to keep the pickup in
  // the world, and the carried weapon is neither dropped nor swapped.
  r.c->picking_up("ak74");
  EXPECT_FALSE(r.c->destroy);
  EXPECT_EQ(r.c->carried_index(), roster_index("Assault57"));
  EXPECT_TRUE(r.drops().empty());
}

}  // namespace
