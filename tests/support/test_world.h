#pragma once
// A world for tests, with every component type registered and the trace captured in memory.
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/register_game.h"
#include "platform/level/platform_components.h"
#include "platform/scene/registry.h"
#include "platform/runtime/world.h"

namespace testing_support {

inline const engine::component_registry& full_registry() { return game::full_registry(); }

/// A sound clip of `length` seconds, as a level's assets would define it.
inline engine::audio_clip clip(const std::string& name, float length = 0.5f) {
  return std::make_shared<engine::audio_clip_asset>(engine::audio_clip_asset{name, length});
}
/// A texture of 4 by 4 pixels.
inline engine::texture tex(const std::string& name) {
  return std::make_shared<engine::texture_asset>(engine::texture_asset{name, 4, 4});
}

struct test_world {
  std::vector<std::string> lines;  // declared first: the world's teardown still writes to the trace
  engine::world w{full_registry()};

  test_world() {
    w.trace().capture(&lines);
    w.set_log_sink([](engine::log_level, std::string_view) {});
  }

  /// Runs frames of `dt` seconds for `seconds` of time.
  void run(float seconds, float dt = 1.0f / 60.0f) {
    int n = static_cast<int>(seconds / dt + 0.5f);
    for (int i = 0; i < n; ++i) w.frame(dt);
  }
  void frames(int n, float dt = 1.0f / 60.0f) {
    for (int i = 0; i < n; ++i) w.frame(dt);
  }
  /// Trace events with this name, parsed.
  std::vector<nlohmann::json> events(const std::string& name) const {
    std::vector<nlohmann::json> out;
    for (auto& l : lines) {
      auto j = nlohmann::json::parse(l);
      if (j["event"] == name) out.push_back(std::move(j));
    }
    return out;
  }
};

}  // namespace testing_support
