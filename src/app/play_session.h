#pragma once
// A play session (docs/play.md): what the window keeps from one frame to the next, and its setting
// up before the window opens: the options checked, the script read, the trace and the recording
// opened, the level loaded, the input connected.
#include <chrono>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "app/output_file.h"
#include "app/play_window.h"
#include "app/scene_view.h"
#include "app/ui_layout.h"
#include "app/view_marks.h"
#include "app/window_input.h"
#include "app/window_ui.h"
#include "platform/input/script_recorder.h"
#include "platform/input/script_source.h"
#include "platform/runtime/world.h"

namespace app {

/// Everything a play session keeps from one frame to the next.
struct session {
  const play_options& opt;
  std::unique_ptr<output_file> trace_out;
  std::unique_ptr<output_file> record_out;
  std::unique_ptr<engine::script_source> script;
  std::unique_ptr<engine::script_recorder> recorder;
  std::unique_ptr<engine::world> w;
  window_input input;
  overlay_state overlay;
  view_marks marks;
  scene_view view;
  std::vector<ui_item> ui;
  float free_yaw = 0, free_pitch = 10;
  float free_dx = 0, free_dy = 0;  // right-mouse drags, for the free camera
  std::int64_t frame_limit = -1;   // -1: until the window is closed
  bool running = true;
  bool drawn = false;              // a picture has been shown
  double wall_since_draw = 0;      // for the free camera's flight
  int stopped_by = 0;              // the signal that ended the session
  std::string failure;             // output that could not be written
  std::chrono::steady_clock::time_point wall_start = std::chrono::steady_clock::now();

  bool watching() const { return script != nullptr; }
  bool limit_reached() const {
    return frame_limit >= 0 && static_cast<std::int64_t>(w->time().frame_count()) >= frame_limit;
  }
};

/// Refuses numbers out of range and outputs misnamed (input_error), before anything opens.
void check_play_options(const play_options& opt);
/// The script to watch (--script), and how long the session lasts.
void read_script(session& s);
/// The trace and the recording, opened (created or emptied) before the level loads.
void open_outputs(session& s);
/// The world, its sinks and its settings, and the level loaded into it (input_error when bad).
void open_world(session& s, std::ostream& err);
/// What feeds the game: the watched script, else the window; the recorder round it.
void connect_input(session& s);
/// The camera object: "cam" under the player, else an active "cam" anywhere (a seat camera), else
/// any "cam"; null for none.
const engine::game_object* find_camera(const engine::world& w);

}  // namespace app
