/*
 * Builds the flow services around one world and runs their per-frame work. Buttons record answered
 * clicks during update; the frame step then warns about clicks left over, before scene flow
 * advances and the platform service is reaped.
 */
#include "platform/flow/flow_services.h"

#include <algorithm>

namespace engine {

flow_services::flow_services(world& w)
    : world_(w),
      scenes_(w),
      settings_([&w](std::string_view m) { w.log(log_level::warning, m); }),
      platform_(w),
      adverts_(w) {}

flow_services::~flow_services() = default;

void flow_services::open_settings(const std::string& file) {
  if (!file.empty()) return settings_.open(file);
  if (auto f = persistent_settings::default_file()) settings_.open(*f);
}

std::string normalise_click_path(std::string_view path) {
  // Strips at most one '@' and then one '/', in that order: "@/Menu/play" becomes "Menu/play", but
  // "/@Menu" becomes "@Menu".
  if (!path.empty() && path.front() == '@') path.remove_prefix(1);
  if (!path.empty() && path.front() == '/') path.remove_prefix(1);
  return std::string(path);
}

void flow_services::frame_step(float) {
  // Clicks are read by buttons in update, which runs before this step.
  for (auto& c : world_.input().clicks()) {
    // Only the click is normalised here, so answered paths must be recorded without a prefix to
    // match.
    auto p = normalise_click_path(c);
    if (std::find(answered_clicks_.begin(), answered_clicks_.end(), p) == answered_clicks_.end())
      world_.log(log_level::warning, "click on \"" + c + "\": no active, interactable ui_button at that path");
  }
  answered_clicks_.clear();
  scenes_.frame_step();
  platform_.reap();
}

void flow_services::scene_loaded() { scenes_.scene_loaded(); }

}  // namespace engine
