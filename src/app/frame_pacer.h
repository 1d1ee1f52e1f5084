#pragma once
// The window's clock. The game runs frames of one fixed length (as `sandbox run` does, so that a
// session recorded in the window replays headless to the same state), as many as the wall clock
// owes; the window draws at most `fps` times a second and sleeps in between, so an idle window
// costs little.
#include <chrono>

namespace app {

class frame_pacer {
 public:
  using clock = std::chrono::steady_clock;

  /// `step`: game seconds per frame; `fps`: most draws a second.
  frame_pacer(double step, int fps);

  /// Game frames owed for `wall` seconds that passed since the last call. When the machine falls
  /// behind by more than a few frames beyond what one draw period holds, the debt is dropped (the
  /// game slows down instead of stalling the window with catch-up).
  int frames_due(double wall);

  /// Sleeps until the next draw is due; returns the wall seconds since the previous call.
  double wait_for_next_draw();

  /// The most game frames one draw runs: four, or twice the frames of a draw period when more.
  int most_frames_per_draw() const { return most_; }

 private:
  double step_;
  double period_;
  int most_;
  double owed_ = 0;
  clock::time_point next_draw_ = clock::now();
  clock::time_point last_ = clock::now();
};

}  // namespace app
