#pragma once
// Scene flow and platform services of a world: scene manager, persistent settings, platform
// queries, web addresses and the advert SDK port. A world made with a registry that has the flow
// components owns one, one of its modules (register_flow_components brings it; world::flow()); it
// outlives scene changes.
#include <string>
#include <vector>

#include "platform/flow/advert_port.h"
#include "platform/flow/persistent_settings.h"
#include "platform/flow/platform_services.h"
#include "platform/flow/scene_manager.h"
#include "platform/runtime/world.h"

namespace engine {

class flow_services : public world_module {
 public:
  explicit flow_services(world& w);
  ~flow_services() override;

  scene_manager& scenes() { return scenes_; }
  /// Persistent settings; in memory until the program opens a file (see open_settings).
  persistent_settings& settings() { return settings_; }
  platform_services& platform() { return platform_; }
  advert_port& adverts() { return adverts_; }

  /// Opens the settings file: `file` when given (--settings FILE), else the user's default one.
  /// Without either (no HOME), settings stay in memory.
  void open_settings(const std::string& file = {});

  /// A ui_button answered a click on `path` this frame (clicks nobody answers are reported).
  void click_answered(const std::string& path) { answered_clicks_.push_back(path); }

  void frame_step(float dt) override;
  void scene_loaded() override;

 private:
  world& world_;
  scene_manager scenes_;
  persistent_settings settings_;
  platform_services platform_;
  advert_port adverts_;
  std::vector<std::string> answered_clicks_;
};

/// "@Menu/play_button", "/Menu/play_button" and "Menu/play_button" all name the object Menu/play_button.
std::string normalise_click_path(std::string_view path);

}  // namespace engine
