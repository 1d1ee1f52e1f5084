/*
 * Drives a player through held key sets, one fixed-step frame at a time, and checks the stance
 * that results. A table ties key combinations to the state name, the animator's parameters and the
 * movement fields, with a new rig per row. The other tests keep one rig over several steps,
 * because they check what survives or changes between frames: the idle flag, the leg speed, the
 * action flags and the footstep loop.
 */
#include <gtest/gtest.h>

#include "player_rig.h"

namespace {

using engine::key;
using player_testing::player_rig;

// One row: the keys held for a single frame and what must be read after it. They end up in a set,
// so their order has no effect.
struct stance_case {
  const char* name;
  std::initializer_list<key> keys;
  const char* state;
  int legs;
  float legs_speed;  // 0 where the row leaves it (a fresh animator reads 0)
  float walk_speed, forward_back, right_left;
  bool walking, running, walking_side;
};

// Opposed keys do not cancel: S wins over W, and A over D. Uncrouched diagonals walk at 150,
// against 250 straight ahead or back. LeftShift with W runs until S, D or A joins in, while C with
// LeftShift runs even without W.
const stance_case stance_cases[] = {
    {"none", {}, "idle", 0, 0, 0, 0, 0, false, false, false},
    {"W", {key::W}, "walk", 1, 1, 250, 1.2f, 0, true, false, false},
    {"S", {key::S}, "walk", 1, -1, 250, -1.2f, 0, true, false, false},
    {"W+S walks back", {key::W, key::S}, "walk", 1, -1, 250, -1.2f, 0, true, false, false},
    {"D", {key::D}, "side_walk", 2, 1, 150, 0, 1, true, false, true},
    {"A", {key::A}, "side_walk", 2, -1, 150, 0, -1, true, false, true},
    {"D+A steps left", {key::D, key::A}, "side_walk", 2, -1, 150, 0, -1, true, false, true},
    {"W+D diagonal", {key::W, key::D}, "walk", 2, 2, 150, 1, 1, true, false, true},
    {"W+A diagonal", {key::W, key::A}, "walk", 2, 2, 150, 1, -1, true, false, true},
    {"S+D diagonal", {key::S, key::D}, "walk", 2, 2, 150, -1, 1, true, false, true},
    {"S+A diagonal", {key::S, key::A}, "walk", 2, 2, 150, -1, -1, true, false, true},
    {"Shift+W runs", {key::LeftShift, key::W}, "run", 3, 0, 400, 1.2f, 0, false, true, false},
    {"Shift+W+S no run", {key::LeftShift, key::W, key::S}, "walk", 1, -1, 250, -1.2f, 0, true, false, false},
    {"Shift+W+D no run", {key::LeftShift, key::W, key::D}, "walk", 2, 2, 150, 1, 1, true, false, true},
    {"Shift+W+A no run", {key::LeftShift, key::W, key::A}, "walk", 2, 2, 150, 1, -1, true, false, true},
    {"Shift alone idles", {key::LeftShift}, "idle", 0, 0, 0, 0, 0, false, false, false},
    {"C+W crouch-walks", {key::C, key::W}, "duck_walk", 5, 1, 100, 1, 0, true, false, false},
    {"C crouches", {key::C}, "idle", 5, 0, 100, 0, 0, false, false, false},
    {"C+S crouches", {key::C, key::S}, "idle", 5, 0, 100, 0, 0, false, false, false},
    {"C+D crouches", {key::C, key::D}, "idle", 5, 0, 100, 0, 0, false, false, false},
    {"C+A crouches", {key::C, key::A}, "idle", 5, 0, 100, 0, 0, false, false, false},
    {"C+W+Shift runs", {key::C, key::W, key::LeftShift}, "run", 3, 0, 400, 1.2f, 0, false, true, false},
    {"C+Shift runs forward", {key::C, key::LeftShift}, "run", 3, 0, 400, 1.2f, 0, false, true, false},
    // Not side-free: the diagonal and side rows apply, then the crouch row overwrites them; the
    // side row's walking_side stays.
    {"C+W+Shift+D", {key::C, key::W, key::LeftShift, key::D}, "idle", 5, 0, 100, 0, 0, false, false, true},
    {"C+S+Shift", {key::C, key::S, key::LeftShift}, "idle", 5, 0, 100, 0, 0, false, false, false},
};

TEST(PlayerStance, KeyCombinationsResolveToTheirRow) {
  for (const auto& k : stance_cases) {
    SCOPED_TRACE(k.name);
    // The run rows expect a legs_speed of 0, which holds only if no earlier walk has set it, so
    // each row needs its own rig.
    player_rig r;
    r.hold(k.keys);
    r.step();
    const auto& c = *r.c;
    EXPECT_EQ(c.state, k.state);
    EXPECT_EQ(r.legs->get_integer("legs"), k.legs);
    EXPECT_FLOAT_EQ(r.legs->get_float("legs_speed"), k.legs_speed);
    EXPECT_FLOAT_EQ(c.walk_speed, k.walk_speed);
    EXPECT_FLOAT_EQ(c.forward_back, k.forward_back);
    EXPECT_FLOAT_EQ(c.right_left, k.right_left);
    EXPECT_EQ(c.walking, k.walking);
    EXPECT_EQ(c.running, k.running);
    EXPECT_EQ(c.walking_side, k.walking_side);
    if (c.run) {
      EXPECT_FALSE(c.idle);
    }
  }
}

// The rig goes from idle to W, then to W with LeftShift. legs_speed is still 1 in the run because
// the walk came first; the table's run row reads 0 for the same keys on a fresh animator.
TEST(PlayerStance, IdleCarriesOverUntilARunAndTheSpeedFactorsPersist) {
  player_rig r;
  r.step();
  EXPECT_TRUE(r.c->idle);
  r.hold({key::W});
  r.step();
  EXPECT_TRUE(r.c->idle) << "only the run case clears idle";
  EXPECT_EQ(r.c->state, "walk");
  r.hold({key::W, key::LeftShift});
  r.step();
  EXPECT_FALSE(r.c->idle);
  // Run leaves legs_speed as the walk row set it.
  EXPECT_FLOAT_EQ(r.legs->get_float("legs_speed"), 1);
  EXPECT_EQ(r.legs->get_integer("legs"), 3);
}

// An empty hold releases the keys, because the input source writes every key's state each frame,
// held or not.
TEST(PlayerStance, KeyStateAndActionFlags) {
  player_rig r;
  r.hold({key::R, key::Space, key::W});
  r.step();
  EXPECT_TRUE(r.c->reload);
  EXPECT_TRUE(r.c->jump);
  EXPECT_TRUE(r.c->Key_w && r.c->key_reload && r.c->key_jump);
  r.hold({});
  r.step();
  EXPECT_FALSE(r.c->reload || r.c->jump || r.c->Key_w);
}

// Footstep events of the source: "play <clip>" or "stop <clip>".
std::vector<std::string> footsteps(const player_rig& r) {
  std::vector<std::string> out;
  for (auto& e : r.t.events("sound"))
    if (e["object"] == r.steps->object().path())
      out.push_back(e["action"].get<std::string>() + " " + e["clip"].get<std::string>());
  return out;
}

// One rig runs all thirteen steps, since a footstep event depends on the stance before it. W held
// for two frames gives one "play walk", and going on to a run gives "play run" with no stop
// between. Stops come where the stance turns idle: step 6 after the run, step 11 when C is held
// without W.
TEST(PlayerFootsteps, StartOncePerStanceChangeAndStopOnceOnIdle) {
  player_rig r;
  struct step_keys {
    std::initializer_list<key> keys;
  };
  const step_keys script[] = {
      {{}},        {{key::W}},    {{key::W}},      {{key::W, key::LeftShift}}, {{key::W, key::LeftShift}},
      {{}},        {{}},          {{key::D}},      {{key::D}},                 {{key::C, key::W}},
      {{key::C}},  {{key::C}},    {{key::W, key::D}},
  };
  for (auto& s : script) {
    r.hold(s.keys);
    r.step();
  }
  // Idle at the start stops a source that is not playing: nothing to report. Crouching in place
  // is the "idle" stance, so it stops the loop too; the diagonal is a "walk".
  const std::vector<std::string> expected = {"play walk", "play run", "stop run", "play side",
                                             "play duck", "stop duck", "play walk"};
  EXPECT_EQ(footsteps(r), expected);
  EXPECT_TRUE(r.steps->is_playing());
  EXPECT_EQ(r.c->old_state, "walk");

  // Of these five idle frames the first stops the loop and the other four add nothing, so seven
  // events become eight.
  r.hold({});
  for (int i = 0; i < 5; ++i) r.step();
  auto all = footsteps(r);
  EXPECT_EQ(all.back(), "stop walk");
  EXPECT_EQ(all.size(), expected.size() + 1) << "idle stops the loop once and it stays stopped";
  EXPECT_FALSE(r.steps->is_playing());

  auto stances = r.t.events("stance");
  ASSERT_FALSE(stances.empty());
  EXPECT_EQ(stances.back()["state"], "idle");
}

}  // namespace
