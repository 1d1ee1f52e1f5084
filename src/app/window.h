#pragma once
// The window: SDL2 with OpenGL 3.3 core and a Dear ImGui overlay. Keyboard and mouse feed the
// world's input; the scene is drawn as simple solids from its colliders and renderers.
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

namespace app {

struct play_options {
  std::string level;
  std::uint64_t seed = 1;
  std::optional<std::string> trace_file;
  std::optional<std::string> settings;
  std::optional<std::string> root;
};

/// The exit code play_window() returns when no window can be opened (no display).
inline constexpr int no_display = -1;

/// True when a display is named in the environment (DISPLAY or WAYLAND_DISPLAY).
bool display_named();

/// Runs the level in a window until it is closed. Returns an exit code, or no_display.
int play_window(const play_options& opt, std::ostream& err);

}  // namespace app
