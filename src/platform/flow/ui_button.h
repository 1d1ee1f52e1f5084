#pragma once
// A menu button. A click (the window, or an input-script line `4.0 click @Menu/play_button`) runs
// its on-click list in order: each entry calls a named operation of a component with arguments.
//
//   { "type": "ui_button", "label": "Play",
//     "on_click": [ { "target": "@Loader#DelaySceneLoader", "operation": "Load", "args": [0] } ] }
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/scene/component.h"

namespace engine {

class component_registry;

struct ui_click {
  ref<component> target;
  std::string operation;
  nlohmann::json args = nlohmann::json::array();
};

class ui_button : public component {
 public:
  std::string label;
  std::vector<ui_click> on_click;
  bool interactable = true;

  void update() override;
  /// Runs the on-click list now (a click, or code pressing the button).
  void click();
};

void register_ui_button(component_registry& reg);

}  // namespace engine
