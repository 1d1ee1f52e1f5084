#pragma once
// The window (docs/play.md): SDL2 with OpenGL 3.3 core and a Dear ImGui overlay. Keyboard and mouse
// feed the world's input (or an input script being watched); the scene is drawn as simple solids
// from its colliders and renderers, with its UI, shots and impacts.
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
  /// An input script to watch: it feeds the game instead of the keyboard and mouse.
  std::optional<std::string> script;
  /// The session ends after this much game time or this many frames (else: the script's end
  /// line, else when the window is closed).
  std::optional<double> seconds;
  std::optional<std::int64_t> frames;
  /// Game seconds per frame: frames are of one fixed length, as in `sandbox run`.
  double dt = 1.0 / 60.0;
  /// The most the window draws in a second.
  int fps = 120;
  /// Writes the session's input here as an input script that `sandbox run` replays.
  std::optional<std::string> record;
  /// Writes the last frame drawn here as a PNG.
  std::optional<std::string> screenshot;
  /// The state hash at the end on the standard output, as `sandbox run --hash` prints it.
  bool print_hash = false;
  /// No closing line on the standard error.
  bool quiet = false;
};

/// The exit code play_window() returns when no window can be opened (no display).
inline constexpr int no_display = -1;

/// True when a display is named in the environment (DISPLAY or WAYLAND_DISPLAY).
bool display_named();

/// Runs the level in a window until it is closed, the session's length is reached or SIGINT or
/// SIGTERM arrives. Returns an exit code (128 + the signal for a signal), or no_display.
int play_window(const play_options& opt, std::ostream& out, std::ostream& err);

}  // namespace app
