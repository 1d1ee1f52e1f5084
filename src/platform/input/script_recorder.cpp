#include "platform/input/script_recorder.h"

#include <cmath>
#include <cstdio>

namespace engine {

namespace {

constexpr const char* button_names[] = {"Fire1", "Fire2"};
constexpr const char* axis_names[] = {"\"Mouse X\"", "\"Mouse Y\""};

/// A click target as the script reads it: quoted when it holds a blank or a '#'; a path with a
/// double quote cannot be written (the script has no escapes).
bool click_target(const std::string& path, std::string& out) {
  if (path.find('"') != std::string::npos || path.find('\n') != std::string::npos) return false;
  const bool quote = path.find_first_of(" \t\r#") != std::string::npos;
  out = quote ? "\"@" + path + "\"" : "@" + path;
  return true;
}

}  // namespace

std::string script_recorder::time_text(double t) {
  // Rounded down to the microsecond: a frame's line is due in that frame (the reader allows a
  // microsecond of slack), never in the one before, which is a whole frame earlier.
  const double us = std::floor(t * 1e6 + 1e-3);
  char buf[48];
  std::snprintf(buf, sizeof buf, "%.6f", us / 1e6);
  std::string s = buf;
  while (s.size() > 1 && s.back() == '0') s.pop_back();
  if (s.back() == '.') s.pop_back();
  return s;
}

void script_recorder::write(double time, std::string_view action) {
  std::string line = time_text(time);
  line += ' ';
  line += action;
  sink_(line);
}

void script_recorder::feed(input_state& in, double time) {
  if (inner_) inner_->feed(in, time);
  for (int i = 0; i < key_count; ++i) {
    const auto k = static_cast<key>(i);
    const bool held = in.get_key(k);
    if (held == keys_[static_cast<std::size_t>(i)]) continue;
    keys_[static_cast<std::size_t>(i)] = held;
    write(time, std::string(held ? "hold " : "release ") + std::string(key_name(k)));
  }
  for (int i = 0; i < 2; ++i) {
    const bool held = in.get_button(static_cast<button>(i));
    if (held == buttons_[static_cast<std::size_t>(i)]) continue;
    buttons_[static_cast<std::size_t>(i)] = held;
    write(time, std::string(held ? "hold " : "release ") + button_names[i]);
  }
  for (int i = 0; i < 2; ++i) {
    const float v = in.get_axis(static_cast<axis>(i));
    if (v == 0 || !std::isfinite(v)) continue;
    // Nine significant digits read back as the same float.
    char buf[64];
    std::snprintf(buf, sizeof buf, "axis %s %.9g", axis_names[i], static_cast<double>(v));
    write(time, buf);
  }
  for (const auto& path : in.clicks()) {
    std::string target;
    if (click_target(path, target)) write(time, "click " + target);
    else sink_("# a click on a path the script cannot write (it holds a double quote) was left out");
  }
}

void script_recorder::end(double time) { write(time, "end"); }

}  // namespace engine
