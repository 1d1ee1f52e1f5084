// The weapon contract: the roster side (switch weapons it knows only as game::weapon, read the
// counters through magazine()) and the registry side (the inherited counters are fields).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/subsystem_calls.h"
#include "platform/level/loader.h"
#include "platform/scene/registry.h"
#include "platform/runtime/world.h"

namespace {

using namespace engine;

// Two unrelated weapon classes: one with a magazine, one without.
struct gun : component, game::weapon, game::weapon_magazine {
  // Must be set before the first frame or any direct call, since the methods below dereference it
  // unchecked.
  std::vector<std::string>* calls = nullptr;
  // The engine's own callbacks forward to the contract methods, so a gun runs by frames as well as
  // by direct calls.
  void start() override { start_weapon(); }
  void update() override { weapon_tick(); }
  void start_weapon() override { calls->push_back(object().name() + " start"); }
  void weapon_tick() override { Input_Status(); }
  void Input_Status() override {}
  void turn_off_weapon() override { calls->push_back(object().name() + " off"); }
  void cam_equipment() override {}
  game::weapon_magazine* magazine() override { return this; }
};
// It has no start or update of its own, so a frame logs nothing for it, and it leaves magazine()
// at the inherited answer.
struct club : component, game::weapon {
  std::vector<std::string>* calls = nullptr;
  void start_weapon() override { calls->push_back(object().name() + " start"); }
  void weapon_tick() override {}
  void Input_Status() override {}
  void turn_off_weapon() override { calls->push_back(object().name() + " off"); }
  void cam_equipment() override {}
};

const component_registry& registry() {
  // Built on the first call and deliberately kept for the whole process, so the returned reference
  // stays valid for every world.
  static const component_registry* reg = [] {
    auto* r = new component_registry();
    // gun does not declare these counters but inherits them from game::weapon_magazine, so the
    // registry must accept members of a base class as fields.
    r->add<gun>("gun")
        .field("magazine_current", &gun::magazine_current)
        .field("stored_bullets", &gun::stored_bullets);
    r->add<club>("club");
    return r;
  }();
  return *reg;
}

TEST(WeaponContract, TheRosterSwitchesWeaponsAndReadsCountersWithoutKnowingTheirClasses) {
  world w(registry());
  auto r = load_level_text(w, R"({ "objects": [ { "name": "rig", "children": [
      { "name": "rifle", "components": [ { "type": "gun", "magazine_current": 30, "stored_bullets": 90 } ] },
      { "name": "axe", "active": false, "components": [ { "type": "club" } ] } ] } ] })",
                           "t.json", ".");
  ASSERT_TRUE(r.ok) << (r.faults.empty() ? "" : r.faults[0].text());
  std::vector<std::string> calls;
  auto* rig = w.find_path("rig");
  // The log is attached after loading and before the first frame, which calls start on the rifle.
  for (auto* o : rig->children()) {
    if (auto* g = o->get_component<gun>()) g->calls = &calls;
    if (auto* c = o->get_component<club>()) c->calls = &calls;
  }
  w.frame(1.0f / 60);
  EXPECT_EQ(calls, (std::vector<std::string>{"rifle start"}));

  // What the roster does on a selection: every weapon off, then the new one on and started.
  calls.clear();
  auto select = [&](const std::string& name) {
    for (auto* o : rig->children()) {
      // Every weapon is told to turn off, even one already inactive, which is why "axe off"
      // appears in the log although the axe was never on. The call comes before the object is
      // deactivated.
      if (auto* wpn = o->get_component<game::weapon>()) wpn->turn_off_weapon();
      o->set_active(false);
    }
    auto* o = rig->find_child(name);
    // The object is made active before its weapon is started, so start_weapon runs on an active
    // object.
    o->set_active(true);
    o->get_component<game::weapon>()->start_weapon();
  };
  select("axe");
  EXPECT_EQ(calls, (std::vector<std::string>{"rifle off", "axe off", "axe start"}));
  EXPECT_EQ(rig->find_child("axe")->get_component<game::weapon>()->magazine(), nullptr);
  // The rifle is inactive by now, yet its counters can still be read and hold the values from the
  // level text.
  auto* m = rig->find_child("rifle")->get_component<game::weapon>()->magazine();
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->magazine_current, 30);
  EXPECT_EQ(m->stored_bullets, 90);
}

}  // namespace
