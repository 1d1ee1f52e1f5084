/*
 * Checks how doors and breakable props lose strength, break and burn, and how the blast registry
 * collects its targets. Damage goes straight into the components, without shots, and the results
 * are read from object state and trace events. Timing matters: a direct hit changes health,
 * activation and sounds within the call, while destroyed objects and components go only when the
 * frame ends, so tests run a frame before checking a removal. Object references are used to ask
 * whether an object still exists, since a raw pointer cannot tell.
 */
#include <gtest/gtest.h>

#include "game/world/destory_simple.h"
#include "game/world/destroy_object.h"
#include "game/world/find_destory_able_props.h"
#include "game/world/physics_api.h"
#include "world/world_fixture.h"

namespace {

using world_testing::tex;

// Builds a door without pieces, glass parts or hinge, so each test adds what it needs; the glass
// strength is fixed at 50. The returned component is owned by the world in `t` and is usable only
// while its object lives.
game::destroy_object& make_door(testing_support::test_world& t, int strength, bool break_able) {
  auto& d = t.w.create_object("door");
  d.set_tag("wood_door");
  auto& c = d.add_component<game::destroy_object>();
  c.strenght = strength;
  c.glass_strenght = 50;
  c.is_door = true;
  c.break_able = break_able;
  return c;
}

TEST(DestroyObject, StrengthBreaksOnlyStrictlyBelowZero) {
  testing_support::test_world t;
  auto& d = make_door(t, 300, true);
  auto& piece = t.w.create_object("piece", &d.object());
  piece.set_active(false);
  d.break_pieces.emplace_back(&piece);
  // 300 - 3 * 100 = 0, which still counts as whole; the fourth hit gives -100 and releases the
  // piece.
  for (int i = 0; i < 3; ++i) d.Input_damage(100, false);
  EXPECT_EQ(d.strenght, 0);
  EXPECT_FALSE(piece.active_self()) << "at exactly 0 the door is whole";
  d.Input_damage(100, false);
  EXPECT_EQ(d.strenght, -100);
  EXPECT_TRUE(piece.active_self());
  auto dmg = t.events("damage");
  ASSERT_EQ(dmg.size(), 4u);
  // Each hit is traced with the strength left after it, so the fourth event, at index 3, carries
  // -100.
  EXPECT_EQ(dmg[3]["component"], "destroy_object.strenght");
  EXPECT_EQ(dmg[3]["amount"], 100);
  EXPECT_EQ(dmg[3]["value"], -100);
}

TEST(DestroyObject, GlassHitsLowerOnlyTheGlass) {
  testing_support::test_world t;
  auto& d = make_door(t, 300, true);
  auto& insert = t.w.create_object("insert", &d.object());
  insert.set_tag("wood_door_glass");
  auto& link = insert.add_component<game::to_parent_connect>();
  // The insert keeps no strength of its own: it passes glass hits on to the door it points at.
  link.aim_object = &d.object();
  auto& shard = t.w.create_object("shard", &d.object());
  shard.set_active(false);
  d.break_pieces_glass.emplace_back(&shard);
  auto& bare = t.w.create_object("bare", &d.object());
  bare.set_active(false);
  d.door_without_glass = &bare;
  d.glass_breaks = world_testing::clip("glass_breaks");
  // 50 - 50 = 0 leaves the glass whole, by the same strict rule as the door itself. The next point
  // makes it -1, which activates the shard and the glassless door.
  link.hitted_glass(50);
  EXPECT_EQ(d.glass_strenght, 0);
  EXPECT_EQ(d.strenght, 300);
  EXPECT_FALSE(shard.active_self());
  link.hitted_glass(1);
  EXPECT_TRUE(shard.active_self());
  EXPECT_TRUE(bare.active_self());
  EXPECT_EQ(d.strenght, 300);
  auto sounds = t.events("sound");
  ASSERT_EQ(sounds.size(), 1u);
  EXPECT_EQ(sounds[0]["clip"], "glass_breaks");
}

TEST(DestroyObject, BurstingWithConnectedGlassShattersItAndRemovesTheIntactParts) {
  testing_support::test_world t;
  // Strength starts at 0, so a single point of damage gives -1 and bursts the door.
  auto& d = make_door(t, 0, true);
  d.connected_glass = true;
  d.glass_breaks = world_testing::clip("glass_breaks");
  auto& leaf = t.w.create_object("leaf", &d.object());
  leaf.add_component<engine::box_collider>();
  leaf.add_component<engine::mesh_renderer>();
  d.to_disaper.emplace_back(&leaf);
  auto& pane = t.w.create_object("pane", &d.object());
  pane.add_component<engine::box_collider>();
  pane.add_component<engine::mesh_renderer>();
  auto& left = t.w.create_object("left", &d.object());
  left.add_component<engine::box_collider>();
  left.add_component<engine::mesh_renderer>();
  // Both parts lose their renderer, but whether the collider goes depends on the object's name:
  // "pane" loses it, "left" keeps it.
  d.to_disaper_glass = {&pane, &left};
  auto& bare = t.w.create_object("bare", &d.object());
  bare.set_active(false);
  d.door_without_glass = &bare;
  // Taken before the burst, because `bare` must not be touched once its object is destroyed.
  engine::object_ref bare_ref(&bare);
  d.Input_damage(1, false);
  t.frames(1);
  EXPECT_EQ(leaf.get_component<engine::collider>(), nullptr);
  EXPECT_EQ(leaf.get_component<engine::mesh_renderer>(), nullptr);
  EXPECT_EQ(pane.get_component<engine::collider>(), nullptr);
  EXPECT_NE(left.get_component<engine::collider>(), nullptr) << "colliders of \"left\"/\"right\" stay";
  EXPECT_EQ(left.get_component<engine::mesh_renderer>(), nullptr);
  EXPECT_FALSE(bare_ref) << "the glassless door goes when the door bursts";
  EXPECT_EQ(t.events("sound").size(), 1u);
}

TEST(DestroyObject, UnhingedDoorsAreRetaggedAndNonDoorsNeverBreak) {
  for (auto [from, to] : {std::pair{"wood_door", "wood"}, std::pair{"metall_door", "metall"}}) {
    testing_support::test_world t;
    auto& d = make_door(t, 10, false);
    d.object().set_tag(from);
    d.object().add_component<engine::hinge_joint>();
    // 10 - 11 = -1 with `break_able` off: the door comes off its hinge instead of bursting and
    // takes the tag of its plain material.
    d.Input_damage(11, false);
    EXPECT_EQ(d.object().tag(), to);
    t.frames(1);
    EXPECT_EQ(d.object().get_component<engine::hinge_joint>(), nullptr);
  }
  testing_support::test_world t;
  auto& d = make_door(t, 10, false);
  // Without `is_door`, a strength below zero leaves the tag alone. The final -90 is 10 - 100, so
  // the second hit, passed with true, takes nothing more off.
  d.is_door = false;
  d.Input_damage(100, false);
  d.Input_damage(100, true);
  EXPECT_EQ(d.object().tag(), "wood_door");
  EXPECT_EQ(d.strenght, -90);
}

engine::material material_with(engine::texture main) {
  engine::material m;
  m.main_texture = std::move(main);
  return m;
}

// A crate with one part for each role: a piece that is dropped, a skin that blackens and goes with
// the crate, and a fire object that burning switches on. The constructor runs the first frame, so
// tests begin with a started prop. Once the crate has broken and the frame has ended, ask only
// `prop_ref` about it: `prop`, `skin` and `fire` then point at destroyed objects, while `piece`
// lives on.
struct prop_scene {
  testing_support::test_world t;
  game::destory_simple* prop = nullptr;
  engine::game_object* piece = nullptr;
  engine::game_object* skin = nullptr;
  engine::game_object* fire = nullptr;
  engine::object_ref prop_ref;

  explicit prop_scene(int health) {
    auto& o = t.w.create_object("crate");
    o.set_tag("wood");
    prop = &o.add_component<game::destory_simple>();
    prop->current_health = health;
    prop->Burned = tex("burned");
    prop->break_sound = world_testing::clip("crate_break");
    piece = &t.w.create_object("piece", &o);
    auto& pr = piece->add_component<engine::mesh_renderer>();
    // Two material slots let the tests see that every slot is handled, not just the first.
    pr.materials() = {material_with(tex("plank")), material_with(tex("plank"))};
    piece->set_active(false);
    skin = &t.w.create_object("skin", &o);
    auto& sr = skin->add_component<engine::mesh_renderer>();
    sr.materials() = {material_with(tex("crate")), material_with(tex("crate"))};
    skin->add_component<engine::box_collider>();
    fire = &t.w.create_object("fire", &o);
    fire->set_active(false);
    prop->To_drop.emplace_back(piece);
    prop->To_delte.emplace_back(skin);
    prop->active_skins.emplace_back(skin);
    prop->destroy_colliders.emplace_back(skin);
    prop->fire_on_object = fire;
    prop_ref = &o;
    t.frames(1);  // start: health = current_health
  }
  // Gives an empty string for a slot that does not exist or has no texture. The object must carry
  // a mesh renderer.
  std::string main_texture(engine::game_object& o, std::size_t i) {
    auto* mr = o.get_component<engine::mesh_renderer>();
    auto& m = mr->materials();
    return i < m.size() && m[i].main_texture ? m[i].main_texture->name : "";
  }
};

TEST(DestorySimple, BreaksBelowZeroReleasingItsPiecesWithTheirOwnLook) {
  prop_scene s(100);
  EXPECT_EQ(s.prop->health, 100);
  s.prop->Receive_DMG(100, false);
  EXPECT_TRUE(s.prop_ref);
  EXPECT_FALSE(s.piece->active_self()) << "at exactly 0 the prop is whole";
  // 0 - 1 = -1 breaks the crate. The piece has to lose its parent within this call, or it would be
  // destroyed along with the crate when the frame ends.
  s.prop->Receive_DMG(1, false);
  EXPECT_TRUE(s.piece->active_self());
  EXPECT_EQ(s.piece->parent(), nullptr) << "released into the world";
  EXPECT_EQ(s.main_texture(*s.piece, 0), "plank");
  EXPECT_EQ(s.main_texture(*s.piece, 1), "plank");
  s.t.frames(1);
  EXPECT_FALSE(s.prop_ref);
  EXPECT_NE(s.t.w.find("piece"), nullptr);
  auto sounds = s.t.events("sound");
  ASSERT_EQ(sounds.size(), 1u);
  EXPECT_EQ(sounds[0]["clip"], "crate_break");
}

TEST(DestorySimple, BurningCyclesBlackenBelowHalfAndBreakWithBurnedPieces) {
  prop_scene s(250);
  // Zero damage with the fire flag starts the burning without touching the health. The loss comes
  // from the cycles, 100 each: 250, 150, 50, -50.
  s.prop->Receive_DMG(0, true);
  EXPECT_TRUE(s.prop->already_fire);
  s.prop->Receive_DMG(0, true);  // a second flame does not start a second chain
  EXPECT_EQ(s.prop->current_health, 250);
  s.t.frames(1);
  EXPECT_TRUE(s.fire->active_self());
  EXPECT_EQ(s.prop->current_health, 150);
  EXPECT_EQ(s.main_texture(*s.skin, 0), "crate") << "150 >= 125: not yet black";
  // A cycle is one frame plus one second.
  s.t.run(1.0f);
  EXPECT_EQ(s.prop->current_health, 150);
  s.t.frames(1);
  EXPECT_EQ(s.prop->current_health, 50);
  // Half of the starting 250 is 125, so 50 is the first value below it and both slots turn to the
  // burned texture.
  EXPECT_EQ(s.main_texture(*s.skin, 0), "burned");
  EXPECT_EQ(s.main_texture(*s.skin, 1), "burned");
  s.t.run(1.0f);
  s.t.frames(1);
  // Already below zero, yet the prop stands until the cycle's one-second wait is over, unlike
  // after a direct hit, which breaks it within the call.
  EXPECT_EQ(s.prop->current_health, -50);
  EXPECT_TRUE(s.prop_ref) << "breaks at the end of the cycle";
  s.t.run(1.0f);
  EXPECT_FALSE(s.prop_ref);
  EXPECT_TRUE(s.piece->active_self());
  // The piece's own "plank" texture is replaced in both slots, because the crate broke while
  // burning.
  EXPECT_EQ(s.main_texture(*s.piece, 0), "burned");
  EXPECT_EQ(s.main_texture(*s.piece, 1), "burned");
  EXPECT_EQ(s.t.events("sound").size(), 1u);
}

TEST(DestorySimple, HitsLaterInTheBreakingFrameBreakAgain) {
  prop_scene s(10);
  // 10 - 20 = -10 breaks the crate, but the object lives until the frame ends, so the second hit
  // takes it further below zero and plays the break sound again.
  s.prop->Receive_DMG(20, false);
  s.prop->Receive_DMG(20, false);
  EXPECT_EQ(s.t.events("sound").size(), 2u);
  s.t.frames(1);
  EXPECT_FALSE(s.prop_ref);
}

TEST(DestorySimple, ExtremeDamageSaturates) {
  prop_scene s(-2147483647);
  // The exact result, -4294967294, does not fit in an int, so the health must stop at the lowest
  // int instead of wrapping round. That value is written as -2147483647 - 1 because 2147483648 is
  // too large for an int literal.
  s.prop->Receive_DMG(2147483647, false);
  EXPECT_EQ(s.prop->current_health, -2147483647 - 1);
}

TEST(BlastRegistry, CollectsActiveWoodAndPetrolAtStart) {
  testing_support::test_world t;
  auto& reg_obj = t.w.create_object("props_active");
  auto& reg = reg_obj.add_component<game::find_destory_able_props>();
  auto& crate = t.w.create_object("crate");
  crate.set_tag("wood");
  auto& hidden = t.w.create_object("hidden");
  hidden.set_tag("wood");
  hidden.set_active(false);
  auto& can = t.w.create_object("can");
  can.set_tag("petrol");
  t.w.create_object("wall").set_tag("stone");
  // The registry fills its lists in this frame, so the candidates must exist by now. The inactive
  // crate and the stone wall are left out.
  t.frames(1);
  ASSERT_EQ(reg.objs_4.size(), 1u);
  EXPECT_EQ(reg.objs_4[0].get(), &crate);
  ASSERT_EQ(reg.objs_6.size(), 1u);
  EXPECT_EQ(reg.objs_6[0].get(), &can);
  EXPECT_EQ(game::find_blast_registry(t.w), &reg);
  t.w.destroy(crate);
  t.frames(1);
  ASSERT_EQ(reg.objs_4.size(), 1u) << "entries stay; scanners skip dead ones";
  EXPECT_FALSE(reg.objs_4[0]);
}

}  // namespace
