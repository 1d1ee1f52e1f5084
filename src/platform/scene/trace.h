#pragma once
// The trace: one JSON object per line, each with frame, t, event, object and details. A stable
// interface read by tests and tools (docs/trace.md): extend it, never rename.
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/core/math.h"

namespace engine {

class game_object;

/// Already-encoded JSON, written as it stands.
struct json_text {
  std::string text;
};

using trace_value = std::variant<std::nullptr_t, bool, std::int64_t, double, std::string, vec3, json_text>;

struct trace_field {
  std::string_view key;
  trace_value value;
  trace_field(std::string_view k, std::nullptr_t) : key(k), value(nullptr) {}
  trace_field(std::string_view k, bool v) : key(k), value(v) {}
  trace_field(std::string_view k, int v) : key(k), value(static_cast<std::int64_t>(v)) {}
  trace_field(std::string_view k, std::int64_t v) : key(k), value(v) {}
  trace_field(std::string_view k, std::uint64_t v) : key(k), value(static_cast<std::int64_t>(v)) {}
  trace_field(std::string_view k, float v) : key(k), value(static_cast<double>(v)) {}
  trace_field(std::string_view k, double v) : key(k), value(v) {}
  trace_field(std::string_view k, const char* v) : key(k), value(std::string(v)) {}
  trace_field(std::string_view k, std::string_view v) : key(k), value(std::string(v)) {}
  trace_field(std::string_view k, const std::string& v) : key(k), value(v) {}
  trace_field(std::string_view k, vec3 v) : key(k), value(v) {}
  trace_field(std::string_view k, json_text v) : key(k), value(std::move(v)) {}
};

class trace {
 public:
  using line_sink = std::function<void(std::string_view line)>;

  /// True when some sink listens; callers may skip building details otherwise.
  bool enabled() const { return !sinks_.empty(); }
  void add_sink(line_sink sink) { sinks_.push_back(std::move(sink)); }
  /// Collects lines in memory (tests).
  void capture(std::vector<std::string>* lines);
  void clear_sinks() { sinks_.clear(); }

  void emit(std::string_view event, const game_object* object, std::initializer_list<trace_field> details = {});
  void emit(std::string_view event, std::string_view object_path, std::initializer_list<trace_field> details = {});

  void set_clock(std::uint64_t frame, double t) {
    frame_ = frame;
    t_ = t;
  }

 private:
  std::vector<line_sink> sinks_;
  std::uint64_t frame_ = 0;
  double t_ = 0;
  std::string line_;
};

}  // namespace engine
