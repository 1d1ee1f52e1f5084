#pragma once
// A seeded random player for soak runs (sandbox run --random-input): every frame it may hold or
// let go of a key or a mouse button, tap one, move the mouse and click a button on the screen.
// The same seed gives the same input on every machine; its draws are its own, so the world's
// random source is untouched.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/random.h"
#include "platform/input/input.h"

namespace engine {

class random_input_source : public input_source {
 public:
  /// `clickables` lists the paths of what can be clicked now (asked only when a click is drawn).
  random_input_source(std::uint64_t seed, std::function<std::vector<std::string>()> clickables = {});
  void feed(input_state& in, double time) override;

 private:
  random_source rng_;
  std::function<std::vector<std::string>()> clickables_;
  std::vector<bool> held_keys_ = std::vector<bool>(key_count, false);
  bool held_buttons_[2] = {false, false};
  std::vector<int> tapped_;  // keys pressed for one frame, let go in the next
};

}  // namespace engine
