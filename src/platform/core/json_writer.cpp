/*
 * Builds JSON text by appending to a string the caller owns, so nested values share one buffer and
 * whatever it already held stays in front. append_json walks a document recursively, passes keys
 * to append_json_string and floating-point numbers to append_json_number, and leaves the remaining
 * kinds to the library's dump. The recursion goes as deep as the document nests.
 */
#include "platform/core/json_writer.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "platform/core/text.h"

namespace engine {

void append_json_string(std::string& out, std::string_view s) {
  out += '"';
  for (std::size_t i = 0; i < s.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c >= 0x80) {
      // The text is valid JSON whatever the string held: a byte that is not part of valid UTF-8
      // (a click path, a watch argument) becomes U+FFFD.
      const std::size_t n = utf8_sequence_length(s, i);
      if (n == 0) out += "\\ufffd";
      else out.append(s.substr(i, n));
      // The loop's own ++i steps over the last byte, so n - 1 is added here. After an invalid byte
      // (n is 0) i moves on by one and the next byte is judged afresh.
      if (n > 1) i += n - 1;
      continue;
    }
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          out += buf;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  out += '"';
}

void append_json_number(std::string& out, double d) {
  if (!std::isfinite(d)) {
    out += "null";
    return;
  }
  // to_chars writes no terminating zero, so r.ptr marks the end. A double's shortest text needs at
  // most 24 characters, as in -2.2250738585072014e-308.
  char buf[40];
  std::to_chars_result r;
  float f = static_cast<float>(d);
  if (std::isfinite(f) && static_cast<double>(f) == d) r = std::to_chars(buf, buf + sizeof buf, f);
  else r = std::to_chars(buf, buf + sizeof buf, d);
  out.append(buf, r.ptr);
}

void append_json(std::string& out, const nlohmann::json& v) {
  switch (v.type()) {
    case nlohmann::json::value_t::object: {
      out += '{';
      bool first = true;
      for (auto it = v.begin(); it != v.end(); ++it) {
        if (!first) out += ',';
        first = false;
        append_json_string(out, it.key());
        out += ':';
        append_json(out, it.value());
      }
      out += '}';
      break;
    }
    case nlohmann::json::value_t::array: {
      out += '[';
      for (std::size_t i = 0; i < v.size(); ++i) {
        if (i) out += ',';
        append_json(out, v[i]);
      }
      out += ']';
      break;
    }
    case nlohmann::json::value_t::number_float: append_json_number(out, v.get<double>()); break;
    // The replace handler turns invalid UTF-8 into U+FFFD, where the library's default would
    // throw.
    default: out += v.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  }
}

std::string compact_json(const nlohmann::json& v) {
  std::string out;
  append_json(out, v);
  return out;
}

}  // namespace engine
