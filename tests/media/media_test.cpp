// Media records: audio playback clock, volume clamp, pitch; animator parameters.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/media/animator.h"
#include "platform/media/audio_source.h"
#include "support/test_world.h"

namespace {

using engine::audio_source;

engine::audio_clip clip(float length) { return testing_support::clip("bang", length); }

/// A source on a new object, playing a clip of `length` seconds at `pitch`.
audio_source& playing(testing_support::test_world& t, float length, float pitch) {
  auto& s = t.w.create_object("speaker").add_component<audio_source>();
  s.clip = clip(length);
  s.set_pitch(pitch);
  s.play();
  return s;
}

TEST(AudioSource, VolumeIsClampedToZeroToOne) {
  testing_support::test_world t;
  auto& s = t.w.create_object("speaker").add_component<audio_source>();
  const std::pair<float, float> rows[] = {
      {-1, 0}, {0, 0}, {0.25f, 0.25f}, {1, 1}, {3, 1}, {std::numeric_limits<float>::quiet_NaN(), 0}};
  for (auto [in, out] : rows) {
    s.set_volume(in);
    EXPECT_EQ(s.volume(), out) << in;
  }
}

// A non-looping clip plays for its length over the absolute pitch; negative pitch plays backwards.
TEST(AudioSource, IsPlayingEndsAfterLengthOverPitch) {
  struct row {
    float pitch;
    float playing_for;
  };
  const row rows[] = {{1, 1}, {2, 0.5f}, {0.5f, 2}, {-1, 1}, {-2, 0.5f}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.pitch);
    testing_support::test_world t;
    auto& s = playing(t, 1, r.pitch);
    EXPECT_TRUE(s.is_playing());
    EXPECT_FLOAT_EQ(s.time(), r.pitch < 0 ? 1.0f : 0.0f);
    t.run(r.playing_for - 0.05f, 0.05f);
    EXPECT_TRUE(s.is_playing());
    t.run(0.1f, 0.05f);
    EXPECT_FALSE(s.is_playing());
  }
}

// A clip that has played to its end has stopped: touching its pitch or position does not bring it
// back, and the next play starts it afresh (from its end for a negative pitch), as a door sound that
// opened at 1.1 and later closes at -1.2.
TEST(AudioSource, ClipThatRanToItsEndStaysStoppedUntilPlayedAgain) {
  struct row {
    const char* name;
    float first_pitch, later_pitch;
    bool set_time;
  };
  const row rows[] = {{"forward, then backwards", 1.1f, -1.2f, false},
                      {"backwards, then forward", -1.2f, 1.1f, false},
                      {"forward, position set", 1, 1, true}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    testing_support::test_world t;
    auto& s = playing(t, 1, r.first_pitch);
    t.run(3, 0.05f);
    ASSERT_FALSE(s.is_playing());
    EXPECT_EQ(s.time(), 0.0f);
    s.set_pitch(r.later_pitch);
    if (r.set_time) s.set_time(0.5f);
    EXPECT_FALSE(s.is_playing());
    s.play();
    EXPECT_TRUE(s.is_playing());
    float from = r.set_time ? 0.5f : (r.later_pitch < 0 ? 1.0f : 0.0f);
    EXPECT_NEAR(s.time(), from, 1e-5f);
    float left = (r.later_pitch < 0 ? from : 1 - from) / std::fabs(r.later_pitch);
    t.run(left - 0.1f, 0.05f);
    EXPECT_TRUE(s.is_playing());
    t.run(0.15f, 0.05f);
    EXPECT_FALSE(s.is_playing());
  }
}

TEST(AudioSource, PlayWhilePlayingRestartsUnlessAPositionWasSet) {
  struct row {
    const char* name;
    float pitch;
    bool set_time;
    float expected;  // position right after the second play
  };
  const row rows[] = {{"forward restarts at the start", 1, false, 0},
                      {"backwards restarts at the end", -1, false, 2},
                      {"a position set while playing is kept", 1, true, 1.5f}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    testing_support::test_world t;
    auto& s = playing(t, 2, r.pitch);
    t.run(0.6f, 0.05f);
    s.set_pitch(r.pitch);  // a rebase mid-clip must not become the restart point
    t.run(0.3f, 0.05f);
    if (r.set_time) s.set_time(1.5f);
    s.play();
    EXPECT_NEAR(s.time(), r.expected, 1e-4f);
    EXPECT_TRUE(s.is_playing());
  }
}

TEST(AudioSource, LoopKeepsPlayingAndStopEnds) {
  testing_support::test_world t;
  auto& s = t.w.create_object("speaker").add_component<audio_source>();
  s.clip = clip(0.5f);
  s.loop = true;
  s.play();
  t.run(2.25f, 0.05f);
  EXPECT_TRUE(s.is_playing());
  EXPECT_NEAR(s.time(), 0.25f, 1e-3f);
  s.stop();
  EXPECT_FALSE(s.is_playing());
}

TEST(AudioSource, DisabledSourceOrInactiveObjectDoesNotPlay) {
  testing_support::test_world t;
  auto& s = t.w.create_object("a").add_component<audio_source>();
  s.clip = clip(1);
  s.set_enabled(false);
  s.play();
  EXPECT_FALSE(s.is_playing());
  auto& o = t.w.create_object("b");
  auto& s2 = o.add_component<audio_source>();
  s2.clip = clip(1);
  o.set_active(false);
  s2.play();
  EXPECT_FALSE(s2.is_playing());
  EXPECT_TRUE(t.events("sound").empty());

  s.set_enabled(true);
  s.play();
  EXPECT_TRUE(s.is_playing());
  ASSERT_EQ(t.events("sound").size(), 1u);
  EXPECT_EQ(t.events("sound")[0]["clip"], "bang");
  s.set_enabled(false);  // disabling stops it, and the trace says why
  EXPECT_FALSE(s.is_playing());
  auto stops = [&] {
    std::vector<std::string> out;
    for (auto& e : t.events("sound"))
      if (e["action"] == "stop") out.push_back(e["object"].get<std::string>() + ":" + e.value("reason", "stop()"));
    return out;
  };
  EXPECT_EQ(stops(), (std::vector<std::string>{"a:disabled"}));
  s.set_enabled(true);  // a silent source switched off says nothing
  s.set_enabled(false);
  s.set_enabled(true);
  s.play();
  s.stop();
  o.set_active(true);
  s2.play();
  o.set_active(false);
  s.play();
  t.w.destroy(s.object());
  t.frames(1);
  EXPECT_EQ(stops(), (std::vector<std::string>{"a:disabled", "a:stop()", "b:disabled", "a:destroyed"}));
}

TEST(Animator, ParametersByNameWithAnEventPerChange) {
  testing_support::test_world t;
  auto& a = t.w.create_object("rabbit").add_component<engine::animator>();
  EXPECT_EQ(a.get_integer("legs"), 0);  // unknown parameters read as zero
  EXPECT_EQ(a.get_float("speed"), 0.0f);
  a.set_integer("legs", 2);
  a.set_integer("legs", 2);  // unchanged: no event
  a.set_float("weapon_speed", 1.5f);
  a.set_integer("head", -1);
  EXPECT_EQ(a.get_integer("legs"), 2);
  EXPECT_EQ(a.get_integer("head"), -1);
  EXPECT_EQ(a.get_float("weapon_speed"), 1.5f);
  auto ev = t.events("anim");
  ASSERT_EQ(ev.size(), 3u);
  EXPECT_EQ(ev[0]["object"], "rabbit");
  EXPECT_EQ(ev[0]["parameter"], "legs");
  EXPECT_EQ(ev[0]["value"], 2);
  EXPECT_EQ(ev[1]["value"], 1.5);
  EXPECT_EQ(a.change_count(), 3u);
}

}  // namespace
