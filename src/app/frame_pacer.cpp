#include "app/frame_pacer.h"

#include <algorithm>
#include <cmath>
#include <thread>

namespace app {

frame_pacer::frame_pacer(double step, int fps)
    : step_(step), period_(1.0 / fps), most_(std::max(4, 2 * static_cast<int>(std::ceil(period_ / step_)))) {}

int frame_pacer::frames_due(double wall) {
  if (!(wall > 0) || !std::isfinite(wall)) return 0;
  owed_ += wall;
  // A little slack so that a draw a hair early does not put a frame off to the next draw.
  int n = static_cast<int>(std::min(std::floor(owed_ / step_ + 1e-6), 1e6));
  if (n > most_) {
    n = most_;
    owed_ = 0;
  } else {
    owed_ = std::max(0.0, owed_ - n * step_);
  }
  return n;
}

double frame_pacer::wait_for_next_draw() {
  const auto period = std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(period_));
  next_draw_ += period;
  auto now = clock::now();
  if (next_draw_ < now - period) next_draw_ = now;  // far behind: start the beat again from now
  if (next_draw_ > now) std::this_thread::sleep_until(next_draw_);
  now = clock::now();
  const double wall = std::chrono::duration<double>(now - last_).count();
  last_ = now;
  return wall;
}

}  // namespace app
