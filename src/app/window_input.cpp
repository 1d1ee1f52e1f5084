/*
 * Collects key, button, motion and click events between frames and hands them over in feed(). Held
 * state lasts until a release, while taps, movement and clicks are used up by one feed. Movement
 * and clicks survive release_all(), which clears only keys and buttons.
 */
#include "app/window_input.h"

namespace app {

void window_input::key(engine::key k, bool down) {
  const auto i = static_cast<std::size_t>(k);
  if (i >= keys_.size()) return;
  keys_[i] = down;
  if (down) key_taps_[i] = true;
}

void window_input::mouse_button(engine::button b, bool down) {
  const auto i = static_cast<std::size_t>(b);
  if (i >= buttons_.size()) return;
  buttons_[i] = down;
  if (down) button_taps_[i] = true;
}

void window_input::look(float dx, float dy) {
  dx_ += dx;
  dy_ += dy;
}

void window_input::click(std::string path) { clicks_.push_back(std::move(path)); }

void window_input::release_all() {
  keys_ = {};
  key_taps_ = {};
  buttons_ = {};
  button_taps_ = {};
}

void window_input::feed(engine::input_state& in, double) {
  // A key pressed and released since the last feed has keys_ false but key_taps_ true: it reads as
  // down now and as up next frame.
  for (std::size_t i = 0; i < keys_.size(); ++i) in.set_key(static_cast<engine::key>(i), keys_[i] || key_taps_[i]);
  for (std::size_t i = 0; i < buttons_.size(); ++i)
    in.set_button(static_cast<engine::button>(i), buttons_[i] || button_taps_[i]);
  key_taps_ = {};
  button_taps_ = {};
  // Screen y grows downwards; "Mouse Y" grows upwards.
  in.set_axis(engine::axis::MouseX, dx_ * mouse_sensitivity);
  // With a sensitivity of 0.1, 30 pixels right and 20 down give 3 and -2.
  in.set_axis(engine::axis::MouseY, -dy_ * mouse_sensitivity);
  dx_ = dy_ = 0;
  for (auto& c : clicks_) in.click(std::move(c));
  clicks_.clear();
}

bool capture_mouse(bool cursor_visible, bool cursor_locked, bool overlay_shown, bool watching) {
  return !overlay_shown && !watching && (cursor_locked || !cursor_visible);
}

}  // namespace app
