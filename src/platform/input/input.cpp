/*
 * Maps key, button and axis names to enum values and answers by-name queries on the frame's input
 * state. A named query resolves its name and then calls the enum overload, so both forms read the
 * same arrays. Down and up edges compare the held arrays with the previous ones, so begin_frame()
 * must run before a source sets the new frame's state.
 */
#include "platform/input/input.h"

#include <algorithm>

namespace engine {

namespace {
// Indexed by enum value, so the order must match enum key; "0" comes last, as Alpha0 does.
constexpr std::array<std::string_view, key_count> names = {
    "W", "A", "S", "D", "LeftShift", "C", "Space", "R", "E", "Q", "L", "O", "F", "X", "T",
    "F1", "F2", "F3", "F4", "Escape", "Return", "Tab", "LeftControl", "UpArrow", "DownArrow",
    "LeftArrow", "RightArrow", "1", "2", "3", "4", "5", "6", "7", "8", "9", "0"};
}

std::optional<key> key_from_name(std::string_view name) {
  for (int i = 0; i < key_count; ++i)
    if (names[i] == name) return static_cast<key>(i);
  return std::nullopt;
}

std::string_view key_name(key k) { return names[static_cast<int>(k)]; }

std::string key_names() {
  std::string out;
  for (auto n : names) {
    if (!out.empty()) out += ", ";
    out += n;
  }
  return out;
}

std::optional<button> button_from_name(std::string_view name) {
  if (name == "Fire1") return button::Fire1;
  if (name == "Fire2") return button::Fire2;
  return std::nullopt;
}

std::optional<axis> axis_from_name(std::string_view name) {
  if (name == "Mouse X") return axis::MouseX;
  if (name == "Mouse Y") return axis::MouseY;
  return std::nullopt;
}

bool input_state::get_button(std::string_view name) const {
  auto b = button_from_name(name);
  return b && get_button(*b);
}
bool input_state::get_button_down(std::string_view name) const {
  auto b = button_from_name(name);
  return b && get_button_down(*b);
}
bool input_state::get_button_up(std::string_view name) const {
  auto b = button_from_name(name);
  return b && get_button_up(*b);
}
float input_state::get_axis(std::string_view name) const {
  auto a = axis_from_name(name);
  return a ? get_axis(*a) : 0.0f;
}

bool input_state::clicked(std::string_view path) const {
  return std::find(clicks_.begin(), clicks_.end(), path) != clicks_.end();
}

// Held state is copied, not cleared: a key stays held until a source sets it to false.
void input_state::begin_frame() {
  prev_ = held_;
  prev_buttons_ = held_buttons_;
  axes_ = {};
  clicks_.clear();
}

}  // namespace engine
