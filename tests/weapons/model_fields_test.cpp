// The model table against the level data: every gun the example player carries is of its model's
// own type with every field its row requires set, and a gun that lacks one is refused at load with
// the field named.
#include <gtest/gtest.h>

#include "game/player/vandrel_fps_controller.h"
#include "game/player/weapon_roster.h"
#include "game/weapons/firearms/firearm_models.h"
#include "platform/level/loader.h"
#include "platform/scene/registry.h"
#include "support/test_world.h"

namespace {

TEST(FirearmModelFields, ThePlayersGunsHaveEveryFieldTheirRowsNeed) {
  testing_support::test_world t;
  auto loaded = engine::load_level(t.w, "levels/example.json");
  ASSERT_TRUE(loaded.ok);
  auto* player = t.w.find("Vandrel_FPS_prefab")->get_component<game::vandrel_fps_controller>();
  ASSERT_NE(player, nullptr);
  const auto& reg = t.w.registry();
  for (const auto& m : game::firearm_models()) {
    SCOPED_TRACE(std::string(m.type));
    const int i = game::roster_index(m.key);
    ASSERT_GE(i, 0);
    auto* carried = player->weapons[static_cast<std::size_t>(i)].active.get();
    ASSERT_NE(carried, nullptr) << "the player carries no " << m.type;
    auto* gun = carried->get_component(m.type);
    ASSERT_NE(gun, nullptr) << "its carried object holds no " << m.type;
    const auto* type = reg.find(m.type);
    for (const auto& f : type->fields) {
      if (f.need != engine::ref_need::required) continue;
      const auto value = f.codec->save(f.access(gun));
      EXPECT_FALSE(value.is_null() || (value.is_array() && value.empty())) << f.name;
    }
  }
}

TEST(FirearmModelFields, AGunLackingARequiredFieldIsRefusedWithTheFieldNamed) {
  // One copy of every model's gun, each with all its required fields emptied.
  const auto& reg = testing_support::full_registry();
  std::string objects;
  for (const auto& m : game::firearm_models()) {
    const std::string type(m.type);
    std::string sets;
    for (const auto& f : reg.find(m.type)->fields)
      if (f.need == engine::ref_need::required) sets += std::string(sets.empty() ? "" : ", ") + "\"#" + type + "." + f.name + "\": null";
    objects += std::string(objects.empty() ? "" : ", ") + "{ \"template\": \"gun_" + type + "\", \"name\": \"" + type +
               "\", \"set\": { " + sets + " } }";
  }
  const std::string text = "{ \"include\": [\"example/weapons.json\"], \"objects\": [" + objects + "] }";
  auto r = engine::check_level_text(reg, text, "lacking.json", "levels");
  ASSERT_FALSE(r.ok);
  for (const auto& m : game::firearm_models())
    for (const auto& f : reg.find(m.type)->fields) {
      if (f.need != engine::ref_need::required) continue;
      bool named = false;
      for (auto& fault : r.faults)
        named = named || (fault.object.ends_with(std::string(m.type)) && fault.component == m.type && fault.field == f.name);
      EXPECT_TRUE(named) << m.type << "." << f.name;
    }
}

}  // namespace
