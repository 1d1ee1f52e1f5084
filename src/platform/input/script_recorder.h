#pragma once
// Writes the input a world is fed as an input script (docs/input-scripts.md): wrapped round the
// source that feeds the world (the window, or a script being watched), it passes every frame through
// and writes a line for each change: `hold` and `release` when a key or button goes down or up, an
// `axis` line for each frame an axis moves, a `click` line for each click. Played back at the same
// frame length, the script gives the world the very same input, frame for frame.
#include <array>
#include <functional>
#include <string>
#include <string_view>

#include "platform/input/input.h"

namespace engine {

class script_recorder : public input_source {
 public:
  using line_sink = std::function<void(std::string_view line)>;
  /// `inner` feeds the world (may be null: no input); each script line goes to `sink`.
  script_recorder(input_source* inner, line_sink sink) : inner_(inner), sink_(std::move(sink)) {}

  void feed(input_state& in, double time) override;
  /// The `end` line at `time`. Give it frames x frame length (not the sum of the frames' float
  /// steps, which drifts above it): a run of the script then lasts exactly the frames recorded.
  void end(double time);

  /// A time as the script writes it: six decimals, rounded down, trailing zeros dropped ("1.5").
  static std::string time_text(double t);

 private:
  void write(double time, std::string_view action);

  input_source* inner_;
  line_sink sink_;
  std::array<bool, key_count> keys_{};
  std::array<bool, 2> buttons_{};
};

}  // namespace engine
