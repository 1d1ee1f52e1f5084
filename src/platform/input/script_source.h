#pragma once
// Input scripts: plain text, one timed line each, that play keyboard and mouse input into a headless
// run (format: docs/input-scripts.md).
//
//   # walk forward, look right, fire
//   1.25 hold W
//   2.0  release W
//   2.1  press E
//   3.0  axis "Mouse X" 2.5 for 0.5
//   3.5  hold Fire1
//   4.0  click @Menu/play_button
//   9.0  end
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/input/input.h"

namespace engine {

/// A malformed script: file, 1-based line and what was expected there.
class script_error : public std::runtime_error {
 public:
  /// "FILE:LINE: message"; line 0 is a fault of the whole file: "message" alone, which names the file.
  script_error(std::string file, int line, const std::string& message)
      : std::runtime_error(line > 0 ? file + ":" + std::to_string(line) + ": " + message : message),
        file(std::move(file)), line(line) {}
  std::string file;
  int line;
};

enum class script_action { hold, release, press, axis, click, end };

struct script_event {
  double time = 0;
  script_action action = script_action::hold;
  bool is_button = false;  // hold/release/press: a virtual button rather than a key
  key k = key::W;
  button b = button::Fire1;
  engine::axis ax = engine::axis::MouseX;
  float value = 0;     // axis: the value each frame
  double length = 0;   // axis: seconds it holds (0: one frame)
  std::string target;  // click: object path, without the leading '@'
  int line = 0;        // where it was written
};

struct input_script {
  std::string file;
  std::vector<script_event> events;  // in time order
  /// Time of the `end` line, if the script has one.
  std::optional<double> end_time;
};

/// Parses script text; `file` names it in messages. Throws script_error for the first bad line.
input_script parse_input_script(std::string_view text, const std::string& file);
/// Reads and parses a script file. Throws script_error (line 0 when the file cannot be read).
input_script load_input_script(const std::filesystem::path& file);

/// Feeds a parsed script into the world's input, frame by frame. An event is due in the first frame
/// whose time is at or past its time; events due in one frame apply in the order written.
class script_source : public input_source {
 public:
  explicit script_source(input_script script) : script_(std::move(script)) {}
  void feed(input_state& in, double time) override;
  const input_script& script() const { return script_; }
  /// True once every event has been applied and no axis is still running.
  bool finished() const { return next_ >= script_.events.size() && axes_.empty(); }

 private:
  struct running_axis {
    engine::axis ax;
    float value;
    double until;  // exclusive; applies to one frame when until <= start
    bool once;
  };
  struct pressed {
    bool is_button;
    key k;
    button b;
  };
  input_script script_;
  std::size_t next_ = 0;
  std::vector<running_axis> axes_;
  std::vector<pressed> release_next_;  // pressed last frame: let go now unless held since
};

}  // namespace engine
