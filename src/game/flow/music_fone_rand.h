#pragma once
// Background music: kept across scene changes, starts at a random track 1 s after it starts and
// plays the tracks one after another. The persistent setting "QVD_Mus" = 1 switches the source
// off in the scenes "Menu" (checked when a scene has loaded), "Game" and "Game 2" (every frame).
#include <cstdint>
#include <vector>

#include "platform/flow/operations.h"
#include "platform/media/audio_source.h"
#include "platform/scene/routine.h"
#include "platform/scene/assets.h"
#include "platform/scene/component.h"

namespace game {

class MusicFoneRand : public engine::component, public engine::has_operations {
 public:
  /// The music source.
  engine::ref<engine::audio_source> audioSource;
  /// The tracks, in play order.
  std::vector<engine::audio_clip> ClipsMusic;
  /// Index of the current track.
  int ThisNumTrack = 0;
  /// The first track has been started.
  bool StartPlay = false;

  void start() override;
  void update() override;
  void on_destroy() override;

  /// Starts the current track.
  void PlayMusic();

  const engine::operation_table& operations() const override;

 private:
  engine::routine play_later();
  /// Enables the source unless "QVD_Mus" is 1.
  void obey_music_setting();
  std::uint64_t subscription_ = 0;
};

}  // namespace game
