#pragma once
#include <cstdint>

namespace engine {

/// The simulation clock. Game time is this clock, never the wall clock.
class time_state {
 public:
  /// Seconds of the current frame; inside a fixed step, the fixed step's length.
  float delta_time() const { return in_fixed_step_ ? fixed_delta_time_ : delta_time_; }
  float frame_delta_time() const { return delta_time_; }
  float fixed_delta_time() const { return fixed_delta_time_; }
  /// Seconds since the world started, at the start of this frame (in a fixed step: that step's time).
  double time() const { return in_fixed_step_ ? fixed_time_ : time_; }
  double frame_time() const { return time_; }
  double fixed_time() const { return fixed_time_; }
  std::uint64_t frame_count() const { return frame_count_; }
  bool in_fixed_step() const { return in_fixed_step_; }
  /// Longest stretch of time one frame may add to the fixed-step clock.
  float maximum_delta_time() const { return maximum_delta_time_; }
  float time_scale() const { return time_scale_; }

  void set_fixed_delta_time(float s) { fixed_delta_time_ = s; }
  void set_maximum_delta_time(float s) { maximum_delta_time_ = s; }
  void set_time_scale(float s) { time_scale_ = s < 0 ? 0 : s; }

 private:
  friend class world;
  float delta_time_ = 0;
  float fixed_delta_time_ = 0.02f;
  float maximum_delta_time_ = 0.3333333f;
  float time_scale_ = 1;
  double time_ = 0;
  double fixed_time_ = 0;
  double fixed_accumulator_ = 0;
  std::uint64_t frame_count_ = 0;
  bool in_fixed_step_ = false;
};

}  // namespace engine
