#pragma once
// Keyboard and mouse state as the game reads it: held, went down and went up this frame. Edges hold
// for the whole frame, every fixed step run in it included.
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class key : unsigned char {
  W, A, S, D, LeftShift, C, Space, R, E, Q, L, O, F, X, T, F1, F2, F3, F4,
  Escape, Return, Tab, LeftControl, UpArrow, DownArrow, LeftArrow, RightArrow,
  Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9, Alpha0,
  count
};
inline constexpr int key_count = static_cast<int>(key::count);
/// Key by its name ("W", "LeftShift", "Space", "F1", "1"); nullopt for an unknown name.
std::optional<key> key_from_name(std::string_view name);
std::string_view key_name(key k);
/// Every key name, for messages.
std::string key_names();

/// Virtual buttons: "Fire1" (left mouse) and "Fire2" (right mouse).
enum class button : unsigned char { Fire1, Fire2, count };
std::optional<button> button_from_name(std::string_view name);
/// Virtual axes: "Mouse X" and "Mouse Y".
enum class axis : unsigned char { MouseX, MouseY, count };
std::optional<axis> axis_from_name(std::string_view name);

class input_state {
 public:
  bool get_key(key k) const { return held_[idx(k)]; }
  bool get_key_down(key k) const { return held_[idx(k)] && !prev_[idx(k)]; }
  bool get_key_up(key k) const { return !held_[idx(k)] && prev_[idx(k)]; }

  bool get_button(button b) const { return get_key_like(b, held_buttons_); }
  bool get_button_down(button b) const { return get_key_like(b, held_buttons_) && !get_key_like(b, prev_buttons_); }
  bool get_button_up(button b) const { return !get_key_like(b, held_buttons_) && get_key_like(b, prev_buttons_); }
  /// By name ("Fire1", "Fire2"); an unknown name reads as not held.
  bool get_button(std::string_view name) const;
  bool get_button_down(std::string_view name) const;
  bool get_button_up(std::string_view name) const;

  float get_axis(axis a) const { return axes_[static_cast<int>(a)]; }
  /// By name ("Mouse X", "Mouse Y"); an unknown name reads 0.
  float get_axis(std::string_view name) const;

  bool cursor_visible() const { return cursor_visible_; }
  bool cursor_locked() const { return cursor_locked_; }
  /// A change is told to the cursor listener with its word ("hide", "show", "lock", "free");
  /// setting the state the cursor already has is no change.
  void set_cursor_visible(bool v) {
    if (v == cursor_visible_) return;
    cursor_visible_ = v;
    if (cursor_listener_) cursor_listener_(v ? "show" : "hide");
  }
  void set_cursor_locked(bool v) {
    if (v == cursor_locked_) return;
    cursor_locked_ = v;
    if (cursor_listener_) cursor_listener_(v ? "lock" : "free");
  }
  /// Told of every change of the cursor's visibility or lock (the world traces them).
  void set_cursor_listener(std::function<void(std::string_view change)> l) { cursor_listener_ = std::move(l); }

  /// UI elements clicked this frame, by object path.
  const std::vector<std::string>& clicks() const { return clicks_; }
  bool clicked(std::string_view path) const;

  // Feeding, by input sources: begin_frame() keeps this frame's held state as the previous one and
  // clears axes and clicks; then the source sets what holds in the new frame.
  void begin_frame();
  void set_key(key k, bool held) { held_[idx(k)] = held; }
  void set_button(button b, bool held) { held_buttons_[static_cast<int>(b)] = held; }
  void set_axis(axis a, float v) { axes_[static_cast<int>(a)] = v; }
  void add_axis(axis a, float v) { axes_[static_cast<int>(a)] += v; }
  void click(std::string path) { clicks_.push_back(std::move(path)); }

 private:
  static int idx(key k) { return static_cast<int>(k); }
  template <class B, class A>
  static bool get_key_like(B b, const A& arr) { return arr[static_cast<int>(b)]; }
  std::array<bool, key_count> held_{}, prev_{};
  std::array<bool, 2> held_buttons_{}, prev_buttons_{};
  std::array<float, 2> axes_{};
  std::vector<std::string> clicks_;
  bool cursor_visible_ = true;
  bool cursor_locked_ = false;
  std::function<void(std::string_view)> cursor_listener_;
};

/// Something that sets the input of each frame: an input script or the window.
class input_source {
 public:
  virtual ~input_source() = default;
  /// Called at the start of every frame, after begin_frame(), with that frame's time.
  virtual void feed(input_state& in, double time) = 0;
};

}  // namespace engine
