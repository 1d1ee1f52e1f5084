// The music player: kept across scenes, a random start track, playing on through the tracks, and
// the music-off setting in "Menu", "Game" and "Game 2".
#include <gtest/gtest.h>

#include "flow_fixture.h"
#include "game/flow/music_fone_rand.h"
#include "platform/media/audio_source.h"

namespace {

using namespace flow_test;

struct music_rig : fixture {
  engine::audio_source* source = nullptr;
  game::MusicFoneRand* music = nullptr;

  // The default gives track0 to track2, one second each, which is why the tests count tracks
  // modulo 3.
  explicit music_rig(int tracks = 3) {
    // The music-off setting acts in the first three scenes; "Game-1" is there as the one it leaves
    // alone.
    for (const char* s : {"Menu", "Game", "Game 2", "Game-1"}) add_marker_scene(s);
    auto& start = w.create_object("Start");  // the first scene's root; the player sits below it
    auto& o = w.create_object("Music", &start);
    source = &o.add_component<engine::audio_source>();
    music = &o.add_component<game::MusicFoneRand>();
    // Assigned before the first frame runs, as are the clips below.
    music->audioSource = source;
    for (int i = 0; i < tracks; ++i)
      music->ClipsMusic.push_back(testing_support::clip("track" + std::to_string(i), 1.0f));
  }
  // Stop events are left out, so this is the order in which tracks were started.
  std::vector<std::string> played() const {
    std::vector<std::string> out;
    for (auto& e : events("sound"))
      if (e["action"] == "play") out.push_back(e["clip"]);
    return out;
  }
  // A load takes effect at the end of a frame, so one frame is run to have the scene in place on
  // return.
  void enter(const std::string& scene) {
    scenes().load(scene);
    frames(1, 0.02f);
  }
};

TEST(Music, StartsFromARandomTrackOneSecondLaterAndPlaysOnThroughTheTracks) {
  music_rig r;
  r.frames(1, 0.02f);
  EXPECT_GE(r.music->ThisNumTrack, 0);
  EXPECT_LT(r.music->ThisNumTrack, 3);
  // The first frame has made the random choice, so overwriting it now makes the order predictable.
  // Starting from the last track also shows the step from 2 back to 0.
  r.music->ThisNumTrack = 2;
  r.run(0.9f, 0.02f);
  EXPECT_TRUE(r.played().empty());
  EXPECT_FALSE(r.music->StartPlay);
  r.run(0.2f, 0.02f);
  EXPECT_TRUE(r.music->StartPlay);
  // The clock goes from 1.12 s to 4.12 s. Tracks of one second that begin at about 1 s give starts
  // near 1, 2, 3 and 4 s, hence four entries.
  r.run(3.0f, 0.02f);
  EXPECT_EQ(r.played(), (std::vector<std::string>{"track2", "track0", "track1", "track2"}));
}

TEST(Music, IsKeptAcrossSceneChangesAsARootObject) {
  music_rig r;
  r.frames(1, 0.02f);
  // The object was created below "Start", so a null parent shows that the first frame moved it to
  // the root, out of reach of the removal of "Start".
  EXPECT_EQ(r.music->object().parent(), nullptr);
  r.enter("Game-1");
  EXPECT_FALSE(r.w.find("Start"));
  ASSERT_TRUE(r.w.find("Music"));
  // Together with the two frames before it this makes 1.04 s, just past the one-second delay.
  r.run(1.0f, 0.02f);
  EXPECT_TRUE(r.music->StartPlay) << "its delayed start survived the scene change";
  EXPECT_TRUE(r.source->is_playing());
}

TEST(Music, MusicOffSilencesMenuGameAndGame2ButNotOtherScenes) {
  struct row {
    const char* scene;
    bool silenced;
  };
  for (auto [scene, silenced] : {row{"Menu", true}, row{"Game", true}, row{"Game 2", true}, row{"Game-1", false}}) {
    SCOPED_TRACE(scene);
    music_rig r;
    // Runs past the start delay so that the music is really playing; silence would prove nothing
    // otherwise.
    r.run(1.1f, 0.02f);
    ASSERT_TRUE(r.source->is_playing());
    // 1 means music off and 0 means music on.
    r.flow().settings().set_int("QVD_Mus", 1);
    r.enter(scene);
    r.frames(2, 0.02f);
    EXPECT_EQ(r.source->enabled(), !silenced);
    EXPECT_EQ(r.source->is_playing(), !silenced);
    int stops = 0;
    for (auto& e : r.events("sound")) stops += e["action"] == "stop" && e["reason"] == "disabled";
    EXPECT_EQ(stops, silenced ? 1 : 0) << "the trace tells the music going quiet";
  }
}

TEST(Music, OtherScenesKeepTheStateTheSourceHadOnEntering) {
  music_rig r;
  r.run(1.1f, 0.02f);
  r.flow().settings().set_int("QVD_Mus", 1);
  r.enter("Menu");
  EXPECT_FALSE(r.source->enabled());
  // Changing the setting does not touch the source by itself; a scene that checks it has to do
  // that.
  r.flow().settings().set_int("QVD_Mus", 0);
  r.enter("Game-1");
  r.frames(5, 0.02f);
  EXPECT_FALSE(r.source->enabled()) << "nothing switches it back on in Game-1";
  r.enter("Game");
  r.frames(1, 0.02f);  // the first frame of "Game" checks the setting
  EXPECT_TRUE(r.source->enabled());
  // "Menu" checks only when it has loaded, not every frame.
  r.enter("Menu");
  r.flow().settings().set_int("QVD_Mus", 1);
  r.frames(5, 0.02f);
  EXPECT_TRUE(r.source->enabled());
}

TEST(Music, WhileDisabledTheTrackAdvancesEveryFrameAndMusicResumesWhereItGot) {
  music_rig r;
  r.frames(1, 0.02f);
  r.music->ThisNumTrack = 0;
  r.run(1.1f, 0.02f);
  ASSERT_TRUE(r.music->StartPlay);
  r.flow().settings().set_int("QVD_Mus", 1);
  r.enter("Game");
  // Read after the frame that enter() runs, so the steps of that frame are already included. From
  // 1, for example, the next four frames must give 2, 0, 1, 2.
  int before = r.music->ThisNumTrack;
  std::vector<int> seen;
  for (int i = 0; i < 4; ++i) {
    r.frames(1, 0.02f);
    seen.push_back(r.music->ThisNumTrack);
  }
  for (int i = 0; i < 4; ++i) EXPECT_EQ(seen[i], (before + i + 1) % 3) << "frame " << i;
  EXPECT_FALSE(r.source->is_playing());

  r.flow().settings().set_int("QVD_Mus", 0);
  r.frames(1, 0.02f);
  const int resumed = r.music->ThisNumTrack;
  // The frame that switches the source back on still moves one track further: if the last index
  // seen was 2, track0 is played.
  EXPECT_EQ(resumed, (seen.back() + 1) % 3);
  EXPECT_TRUE(r.source->is_playing());
  EXPECT_EQ(r.played().back(), "track" + std::to_string(resumed));
}

TEST(Music, AnIndexOutOfRangeRestartsAtTheFirstTrack) {
  music_rig r;
  r.run(1.1f, 0.02f);
  // The player picks another track only when the source is not playing, so it is stopped to make
  // the next frame look at the index.
  r.source->stop();
  r.music->ThisNumTrack = std::numeric_limits<int>::max();  // level data may say anything
  r.frames(1, 0.02f);
  EXPECT_EQ(r.music->ThisNumTrack, 0);
  r.source->stop();
  // A negative index tests the other end of the range.
  r.music->ThisNumTrack = -7;
  r.frames(1, 0.02f);
  EXPECT_EQ(r.music->ThisNumTrack, 0);
}

}  // namespace
