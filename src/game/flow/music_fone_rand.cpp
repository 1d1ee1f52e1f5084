/*
 * Plays background music from a random first track, then steps through the list in order and wraps
 * round. The object is kept across scenes, so the music setting is read again as scenes change:
 * through a scene subscription for the menu, and on each update in the two game scenes.
 */
#include "game/flow/music_fone_rand.h"

#include "platform/flow/flow_services.h"
#include "platform/runtime/world.h"

namespace game {

void MusicFoneRand::start() {
  auto& scenes = world().flow().scenes();
  scenes.keep_across_scenes(object());
  ThisNumTrack = world().random().range(0, static_cast<int>(ClipsMusic.size()));
  start_routine(play_later());
  subscription_ = scenes.subscribe(this, [this] {
    if (world().scene_name() == "Menu") obey_music_setting();
  });
}

void MusicFoneRand::on_destroy() {
  // The subscribed callback captures this, so it must be dropped before the component goes away.
  if (subscription_) world().flow().scenes().unsubscribe(subscription_);
}

engine::routine MusicFoneRand::play_later() {
  co_await engine::wait_seconds(1);
  PlayMusic();
}

void MusicFoneRand::obey_music_setting() {
  // Only a stored 1 disables the source; a missing setting reads as 0 and enables it.
  audioSource->set_enabled(world().flow().settings().get_int("QVD_Mus", 0) != 1);
}

void MusicFoneRand::PlayMusic() {
  if (ThisNumTrack < 0 || static_cast<std::size_t>(ThisNumTrack) >= ClipsMusic.size()) {
    world().log(engine::log_level::error,
                "MusicFoneRand: track " + std::to_string(ThisNumTrack) + " is outside ClipsMusic (" +
                    std::to_string(ClipsMusic.size()) + " tracks); nothing plays",
                &object());
    return;
  }
  audioSource->clip = ClipsMusic[static_cast<std::size_t>(ThisNumTrack)];
  audioSource->play();
  StartPlay = true;
}

void MusicFoneRand::update() {
  const auto& scene = world().scene_name();
  if (scene == "Game" || scene == "Game 2") obey_music_setting();
  // StartPlay is set once PlayMusic() has started a track, which keeps the silence before that
  // from counting as a finished one.
  if (StartPlay && !audioSource->is_playing()) {
    if (ClipsMusic.empty()) return;
    // Next track, back to 0 past the last (an index out of range also restarts at 0).
    const int last = static_cast<int>(ClipsMusic.size()) - 1;
    // With three tracks last is 2: index 1 moves to 2, and 2 returns to 0.
    ThisNumTrack = (ThisNumTrack < 0 || ThisNumTrack >= last) ? 0 : ThisNumTrack + 1;
    audioSource->clip = ClipsMusic[static_cast<std::size_t>(ThisNumTrack)];
    audioSource->play();
  }
}

const engine::operation_table& MusicFoneRand::operations() const {
  static const engine::operation_table table = engine::operation_table().add<MusicFoneRand>(
      "PlayMusic", 0, 0, [](MusicFoneRand& m, const engine::operation_args&) { m.PlayMusic(); });
  return table;
}

}  // namespace game
