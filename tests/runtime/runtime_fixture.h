#pragma once
// Shared pieces of the runtime tests: a world over a registry that knows the test component types,
// a hook recorder, and a scripted input source.
#include <functional>
#include <string>
#include <vector>

#include "platform/level/platform_components.h"
#include "platform/scene/registry.h"
#include "platform/runtime/world.h"

namespace runtime_test {

/// Every hook call of every `probe`, as "object.hook", in call order.
inline std::vector<std::string>& hook_log() {
  static std::vector<std::string> log;
  return log;
}

/// Records its hooks; optional actions run inside some of them.
struct probe : engine::component {
  std::function<void(probe&)> on_update, on_fixed;
  int updates = 0, fixed_updates = 0, late_updates = 0, starts = 0;

  void note(const char* hook) { hook_log().push_back(object().name() + "." + hook); }
  void awake() override { note("awake"); }
  void on_enable() override { note("on_enable"); }
  void start() override {
    ++starts;
    note("start");
  }
  void fixed_update() override {
    ++fixed_updates;
    note("fixed_update");
    if (on_fixed) on_fixed(*this);
  }
  void update() override {
    ++updates;
    note("update");
    if (on_update) on_update(*this);
  }
  void late_update() override {
    ++late_updates;
    note("late_update");
  }
  void on_disable() override { note("on_disable"); }
  void on_destroy() override { note("on_destroy"); }
};

/// A component with every kind of reference field, for copying and remapping.
struct linker : engine::component {
  engine::object_ref target;
  engine::ref<linker> peer;
  std::vector<engine::object_ref> targets;
  std::vector<engine::ref<linker>> peers;
  int value = 0;
  int value_at_awake = -1;
  void awake() override { value_at_awake = value; }
};

inline const engine::component_registry& registry() {
  static const engine::component_registry* reg = [] {
    auto* r = new engine::component_registry();
    engine::register_platform_components(*r);
    r->add<probe>("probe");
    r->add<linker>("linker")
        .field("target", &linker::target)
        .field("peer", &linker::peer)
        .field("targets", &linker::targets)
        .field("peers", &linker::peers)
        .field("value", &linker::value);
    return r;
  }();
  return *reg;
}

/// A world with the errors it logs collected.
struct fixture {
  engine::world w{registry()};
  std::vector<std::string> errors;
  fixture() {
    hook_log().clear();
    w.set_log_sink([this](engine::log_level level, std::string_view m) {
      if (level == engine::log_level::error) errors.emplace_back(m);
    });
  }
  void frames(int n, float dt) {
    for (int i = 0; i < n; ++i) w.frame(dt);
  }
  /// Hook calls since the last call, then forgets them.
  std::vector<std::string> take_log() {
    auto out = hook_log();
    hook_log().clear();
    return out;
  }
};

/// Feeds a fixed list of per-frame key states: frame i (from 1) holds the keys of entry i - 1.
struct scripted_keys : engine::input_source {
  std::vector<std::vector<engine::key>> frames;
  std::size_t next = 0;
  void feed(engine::input_state& in, double) override {
    for (int k = 0; k < engine::key_count; ++k) in.set_key(static_cast<engine::key>(k), false);
    if (next < frames.size())
      for (auto k : frames[next]) in.set_key(k, true);
    ++next;
  }
};

}  // namespace runtime_test
