#pragma once
// The keyboard and mouse of the window as the game reads them: gathered from the window's events
// between frames and fed to the world at the start of each frame, as an input script would be.
#include <array>
#include <string>
#include <vector>

#include "platform/input/input.h"

namespace app {

/// Mouse movement in pixels to the "Mouse X"/"Mouse Y" axes.
inline constexpr float mouse_sensitivity = 0.1f;

class window_input : public engine::input_source {
 public:
  /// A key or mouse button goes down or up. One that goes down and up again before the next frame
  /// is still down for that one frame (a quick tap is never lost).
  void key(engine::key k, bool down);
  void mouse_button(engine::button b, bool down);
  /// Mouse movement in pixels (x right, y down), for mouse look.
  void look(float dx, float dy);
  /// A UI element clicked with the mouse, by object path.
  void click(std::string path);
  /// Lets go of every key and button (the window lost the keyboard, or the overlay took it).
  void release_all();

  bool held(engine::key k) const { return keys_[static_cast<std::size_t>(k)]; }
  bool held(engine::button b) const { return buttons_[static_cast<std::size_t>(b)]; }

  void feed(engine::input_state& in, double time) override;

 private:
  std::array<bool, engine::key_count> keys_{}, key_taps_{};
  std::array<bool, 2> buttons_{}, button_taps_{};
  float dx_ = 0, dy_ = 0;
  std::vector<std::string> clicks_;
};

/// Whether the window holds the mouse (cursor hidden, relative motion for mouse look): when the game
/// hides or locks the cursor, unless the overlay is shown (F12 frees the mouse for it) or a script
/// is being watched (the mouse is not the game's then).
bool capture_mouse(bool cursor_visible, bool cursor_locked, bool overlay_shown, bool watching);

}  // namespace app
