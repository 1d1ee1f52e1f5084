#pragma once
// What the window draws over the 3D view: the scene's UI where ui_layout puts it (HUD texts, menu
// buttons with their labels, loading bars), the crosshair, and the overlay (F12) with pause,
// single step, a click for every button and the trace's last lines.
#include <deque>
#include <string>
#include <vector>

#include <imgui.h>

#include "app/ui_layout.h"

namespace engine {
class world;
class game_object;
}  // namespace engine

namespace app {

class window_input;

/// The scene's UI: texts on a dark band, buttons (lit under a free mouse, greyed when they do not
/// take clicks), bars filled to their amount with their name.
void draw_scene_ui(const std::vector<ui_item>& items, ImVec2 mouse, bool mouse_free, ImDrawList* dl);

void draw_crosshair(float width, float height, ImDrawList* dl);

/// A line at the foot of the window telling what F12 does now.
void draw_hint(float height, bool overlay_shown, bool watching, ImDrawList* dl);

struct overlay_state {
  bool shown = false;
  bool paused = false;
  bool step = false;               // run one frame while paused
  std::deque<std::string> tail;    // the trace's last lines
  void add_trace_line(std::string_view line);
};

/// The overlay window: frame, time and counts, pause and step, a click for every button, the trace.
void draw_overlay(const engine::world& w, overlay_state& st, const engine::game_object* cam,
                  const std::vector<ui_item>& items, window_input& input);

}  // namespace app
