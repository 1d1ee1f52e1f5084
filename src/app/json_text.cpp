/*
 * Turns a JSON value into text on one line by recursion: objects and arrays are written here, so
 * that floats at any depth reach the number branch, and the other kinds go to the library's dump.
 */
#include "app/json_text.h"

#include <charconv>
#include <cmath>

#include "platform/runtime/trace.h"

namespace app {

namespace {
void write(std::string& out, const nlohmann::json& v) {
  switch (v.type()) {
    case nlohmann::json::value_t::object: {
      out += '{';
      bool first = true;
      for (auto it = v.begin(); it != v.end(); ++it) {
        if (!first) out += ',';
        first = false;
        engine::append_json_string(out, it.key());
        out += ':';
        write(out, it.value());
      }
      out += '}';
      break;
    }
    case nlohmann::json::value_t::array: {
      out += '[';
      for (std::size_t i = 0; i < v.size(); ++i) {
        if (i) out += ',';
        write(out, v[i]);
      }
      out += ']';
      break;
    }
    case nlohmann::json::value_t::number_float: {
      double d = v.get<double>();
      // JSON has no spelling for infinity or NaN.
      if (!std::isfinite(d)) {
        out += "null";
        break;
      }
      char buf[40];
      std::to_chars_result r;
      float f = static_cast<float>(d);
      // A double that equals its own float needs only the float's shortest digits:
      // 0.30000001192092896 prints as 0.3. Others keep double digits.
      if (std::isfinite(f) && static_cast<double>(f) == d) r = std::to_chars(buf, buf + sizeof buf, f);
      else r = std::to_chars(buf, buf + sizeof buf, d);
      out.append(buf, r.ptr);
      break;
    }
    default:
      out += v.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  }
}
}  // namespace

std::string compact_json(const nlohmann::json& v) {
  std::string out;
  write(out, v);
  return out;
}

}  // namespace app
