/*
 * Models playback as arithmetic on the frame clock: no samples are handled, and the audible side
 * is only reported as "sound" trace events. While playing, the position is start_position_ plus
 * the time since start_time_ times pitch_; otherwise it is start_position_ alone. No callback
 * marks the end of a clip, so finished() works it out on demand and the methods that change
 * playback call settle() first to make that end a real stop.
 */
#include "platform/media/audio_source.h"

#include <algorithm>
#include <cmath>

#include "platform/scene/world_services.h"

namespace engine {

namespace {
double now(const world_services& w) { return w.time().frame_time(); }
}  // namespace

// Infinity and NaN both become silence, not full volume.
void audio_source::set_volume(float v) { volume_ = std::isfinite(v) ? mathf::clamp01(v) : 0.0f; }

void audio_source::set_pitch(float p) {
  if (!std::isfinite(p)) return;
  settle();
  // Banks the distance covered at the old pitch. After 2 s at pitch 1, a change to pitch 2 gives
  // position 4 one second later; without this the whole 3 s would count double and give 6.
  rebase();
  pitch_ = p;
}

bool audio_source::finished() const {
  // A looping source never finishes; a non-looping one without a clip has length 0 and finishes at
  // once.
  if (!playing_ || loop) return false;
  float len = clip ? clip->length : 0;
  float pos = position_at(now(services()));
  return pitch_ >= 0 ? pos >= len : pos <= 0;
}

void audio_source::settle() {
  // A clip that played to either end has stopped, as if stop() had been called then.
  if (finished()) {
    playing_ = false;
    start_position_ = 0;
  }
}

void audio_source::rebase() {
  if (!playing_) return;
  start_position_ = position_at(now(services()));
  start_time_ = now(services());
}

float audio_source::position_at(double t) const {
  if (!playing_) return start_position_;
  double pos = start_position_ + (t - start_time_) * pitch_;
  float len = clip ? clip->length : 0;
  if (loop && len > 0) {
    // fmod keeps the sign of its first argument, so backward play needs the correction below: with
    // length 4, position -1 becomes 3.
    pos = std::fmod(pos, static_cast<double>(len));
    if (pos < 0) pos += len;
  } else if (!loop) {
    pos = std::clamp(pos, 0.0, static_cast<double>(len));
  }
  return static_cast<float>(pos);
}

void audio_source::play() {
  if (!is_active_and_enabled()) return;
  settle();
  float len = clip ? clip->length : 0;
  // Playing again while playing starts the clip over, unless a position was set for this play.
  if (playing_ && !position_set_) start_position_ = 0;
  // A position from set_time() serves one play(); the next call while playing starts over.
  position_set_ = false;
  // Start at the end that leaves something to play: a backward clip at 0 jumps to its length, and
  // a forward one at its length returns to 0.
  if (pitch_ < 0 && start_position_ <= 0) start_position_ = len;
  if (!loop && pitch_ >= 0 && start_position_ >= len) start_position_ = 0;
  playing_ = true;
  start_time_ = now(services());
  // The clip name is copied into the details: build them only for a listening trace.
  if (!services().trace().enabled()) return;
  services().trace().emit("sound", &object(), {{"action", "play"},
                                            {"clip", clip ? clip->name : std::string()},
                                            {"position", transform().position()},
                                            {"volume", volume()},
                                            {"pitch", pitch_},
                                            {"loop", loop},
                                            {"max_distance", max_distance}});
}

void audio_source::stop() { halt(nullptr); }

void audio_source::halt(const char* reason) {
  // Read before the state is cleared; a clip that had already run out is not reported as stopped.
  bool was = is_playing();
  playing_ = false;
  start_position_ = 0;
  if (!was || !services().trace().enabled()) return;
  const std::string name = clip ? clip->name : std::string();
  if (reason) services().trace().emit("sound", &object(), {{"action", "stop"}, {"clip", name}, {"reason", reason}});
  else services().trace().emit("sound", &object(), {{"action", "stop"}, {"clip", name}});
}

void audio_source::pause() {
  settle();
  if (!playing_) return;
  // Must come before playing_ is cleared, since position_at() then returns the old
  // start_position_. A later play() resumes from here.
  start_position_ = position_at(now(services()));
  playing_ = false;
}

bool audio_source::is_playing() const { return playing_ && !finished(); }

// Being const, this cannot settle a finished clip, so it answers the 0 that settle() would store.
float audio_source::time() const { return finished() ? 0.0f : std::max(0.0f, position_at(now(services()))); }

void audio_source::set_time(float seconds) {
  if (!std::isfinite(seconds)) return;
  settle();
  float len = clip ? clip->length : 0;
  start_position_ = mathf::clamp(seconds, 0.0f, len);
  // Restarts the clock so that a source already playing carries on from the new position.
  start_time_ = now(services());
  position_set_ = true;
}

void audio_source::play_one_shot(const audio_clip& c, float volume_scale) {
  if (!is_active_and_enabled() || !c || !services().trace().enabled()) return;
  services().trace().emit("sound", &object(), {{"action", "one_shot"},
                                            {"clip", c->name},
                                            {"position", transform().position()},
                                            {"volume", volume() * volume_scale}});
}

void audio_source::on_enable() {
  set_volume(volume_);  // level data may hold any number
  if (play_on_awake) play();
}

void audio_source::on_disable() {
  // A source switched off, or on an object deactivated or removed, falls silent: the trace says so.
  halt(destroy_pending() || object().destroy_pending() ? "destroyed" : "disabled");
}

void audio_source::play_clip_at_point(world_services& w, const audio_clip& c, vec3 position, float volume) {
  if (!c || !w.trace().enabled()) return;
  w.trace().emit("sound", std::string_view{}, {{"action", "at_point"}, {"clip", c->name}, {"position", position}, {"volume", volume}});
}

}  // namespace engine
