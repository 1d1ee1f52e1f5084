/*
 * Builds one JSON line per event in a shared buffer and hands it to each sink in the order they
 * were added. The overload taking an object resolves its path and forwards to the one taking text.
 * Frame and time come from the last set_clock call, so the clock has to be set before the events
 * it should stamp.
 */
#include "platform/scene/trace.h"

#include <cmath>

#include "platform/core/json_writer.h"
#include "platform/scene/game_object.h"

namespace engine {

void trace::capture(std::vector<std::string>* lines) {
  // The sink keeps the bare pointer, so the vector must outlive it or clear_sinks must run first.
  add_sink([lines](std::string_view l) { lines->emplace_back(l); });
}

void trace::emit(std::string_view event, const game_object* object, std::initializer_list<trace_field> details) {
  // Tested here too, so that no path is built when nobody listens.
  if (sinks_.empty()) return;
  emit(event, object ? object->path() : std::string(), details);
}

void trace::emit(std::string_view event, std::string_view object_path, std::initializer_list<trace_field> details) {
  if (sinks_.empty()) return;
  std::string& l = line_;
  l.clear();
  l += "{\"frame\":";
  l += std::to_string(frame_);
  l += ",\"t\":";
  // Rounds to microseconds: 1.23456789 is written as 1.234568.
  append_json_number(l, std::round(t_ * 1e6) / 1e6);
  l += ",\"event\":";
  append_json_string(l, event);
  l += ",\"object\":";
  append_json_string(l, object_path);
  for (const auto& f : details) {
    l += ',';
    append_json_string(l, f.key);
    l += ':';
    std::visit(
        [&l](const auto& v) {
          using V = std::decay_t<decltype(v)>;
          if constexpr (std::is_same_v<V, std::nullptr_t>) l += "null";
          else if constexpr (std::is_same_v<V, bool>) l += v ? "true" : "false";
          else if constexpr (std::is_same_v<V, std::int64_t>) l += std::to_string(v);
          else if constexpr (std::is_same_v<V, double>) append_json_number(l, v);
          else if constexpr (std::is_same_v<V, std::string>) append_json_string(l, v);
          else if constexpr (std::is_same_v<V, vec3>) {
            l += '[';
            append_json_number(l, v.x);
            l += ',';
            append_json_number(l, v.y);
            l += ',';
            append_json_number(l, v.z);
            l += ']';
          } else {
            l += v.text;
          }
        },
        f.value);
  }
  l += '}';
  // Sinks get a view of the reused buffer; one that keeps the line must copy it, as capture does.
  for (auto& s : sinks_) s(l);
}

}  // namespace engine
