#pragma once
// A sound source: clip, volume, pitch, playback position, hearing distance, loop. Headless, playback
// is a clock: a non-looping clip stops playing once it has played its length at its pitch.
#include "platform/core/math.h"
#include "platform/scene/assets.h"
#include "platform/scene/component.h"

namespace engine {

class component_registry;
class world_services;
void register_media_components(component_registry& reg);

class audio_source : public component {
 public:
  audio_clip clip;
  bool loop = false;
  bool play_on_awake = false;
  float max_distance = 500;
  float spatial_blend = 1;

  /// In [0, 1], whatever the level data holds.
  float volume() const { return std::isfinite(volume_) ? mathf::clamp01(volume_) : 0.0f; }
  /// Clamped to [0, 1].
  void set_volume(float v);
  float pitch() const { return pitch_; }
  /// Any value, negative plays backwards; 0 holds the position.
  void set_pitch(float p);

  /// Starts the clip from the current position (from its end when the pitch is negative and the
  /// position is 0); a source already playing starts over, unless set_time() gave it a position
  /// since. A disabled source, or one on an inactive object, does not play.
  void play();
  void stop();
  void pause();
  bool is_playing() const;
  /// Playback position in seconds.
  float time() const;
  void set_time(float seconds);
  /// Plays `c` once at `volume_scale` without touching this source's clip.
  void play_one_shot(const audio_clip& c, float volume_scale = 1);

  void on_enable() override;
  void on_disable() override;

  /// One-shot clip at a world point, as the engine's play-at-point helper.
  static void play_clip_at_point(world_services& w, const audio_clip& c, vec3 position, float volume = 1);

 private:
  friend void register_media_components(component_registry&);
  float position_at(double now) const;
  /// A non-looping clip played up to its end (its start with a negative pitch).
  bool finished() const;
  /// Turns a finished clip into a stopped one before its pitch, position or playing changes.
  void settle();
  void rebase();
  /// Stops playback; a source that was playing reports the stop, with `reason` when not null.
  void halt(const char* reason);
  float volume_ = 1;
  float pitch_ = 1;
  bool playing_ = false;
  bool position_set_ = false;  // set_time() since the last play()
  float start_position_ = 0;
  double start_time_ = 0;
};

}  // namespace engine
