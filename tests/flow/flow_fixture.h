#pragma once
// Shared helpers of the flow tests: a test world with its log messages, scenes built in code, and
// a scratch folder for files.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/flow/flow_services.h"
#include "platform/media/renderers.h"
#include "support/test_world.h"

namespace flow_test {

namespace fs = std::filesystem;

struct fixture : testing_support::test_world {
  engine::flow_services& flow() { return w.flow(); }
  engine::scene_manager& scenes() { return w.flow().scenes(); }

  /// Messages of `log` events at `level` ("" for any).
  std::vector<std::string> logs(const std::string& level = "") const {
    std::vector<std::string> out;
    for (auto& e : events("log"))
      if (level.empty() || e["level"] == level) out.push_back(e["message"]);
    return out;
  }
  bool logged(const std::string& part) const {
    for (auto& m : logs())
      if (m.find(part) != std::string::npos) return true;
    return false;
  }
  /// Names of the scenes that became active, in order.
  std::vector<std::string> scene_names() const {
    std::vector<std::string> out;
    for (auto& e : events("scene")) out.push_back(e["name"]);
    return out;
  }
  /// A scene made in code: one root object named after the scene.
  void add_marker_scene(const std::string& name) {
    scenes().add_scene(name, [name](engine::world& w) { w.create_object("in " + name); });
  }
};

/// A fresh folder under the system's temporary folder, removed at the end of the test.
struct scratch_dir {
  fs::path path;
  scratch_dir() {
    auto base = fs::temp_directory_path() / ("sandbox_flow_" + std::to_string(::getpid()));
    static int n = 0;
    path = base / std::to_string(n++);
    fs::remove_all(path);
    fs::create_directories(path);
  }
  ~scratch_dir() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
  fs::path write(const std::string& name, const std::string& text) const {
    auto p = path / name;
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
    return p;
  }
  static std::string read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
};

}  // namespace flow_test
