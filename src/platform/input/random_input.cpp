/*
 * Turns draws from one seeded generator into input changes for each frame: taps from the frame
 * before go up first, then holds, new taps, mouse buttons, mouse movement and clicks are drawn in
 * that order. Adding, dropping or reordering a draw changes what a given seed plays from there on.
 */
#include "platform/input/random_input.h"

namespace engine {

random_input_source::random_input_source(std::uint64_t seed, std::function<std::vector<std::string>()> clickables)
    : rng_(seed ^ 0x5eed1e55c0ffeeULL), clickables_(std::move(clickables)) {}

void random_input_source::feed(input_state& in, double) {
  for (int k : tapped_)
    if (!held_keys_[static_cast<std::size_t>(k)]) in.set_key(static_cast<key>(k), false);
  tapped_.clear();

  // A few changes a second, as a restless player makes them: holds last about a second.
  if (rng_.value() < 0.08f) {
    const int k = rng_.range(0, key_count);
    const bool hold = !held_keys_[static_cast<std::size_t>(k)];
    held_keys_[static_cast<std::size_t>(k)] = hold;
    in.set_key(static_cast<key>(k), hold);
  }
  if (rng_.value() < 0.05f) {
    const int k = rng_.range(0, key_count);
    if (!held_keys_[static_cast<std::size_t>(k)]) {
      in.set_key(static_cast<key>(k), true);
      tapped_.push_back(k);
    }
  }
  for (int b = 0; b < 2; ++b)
    if (rng_.value() < 0.03f) {
      held_buttons_[b] = !held_buttons_[b];
      in.set_button(static_cast<button>(b), held_buttons_[b]);
    }
  if (rng_.value() < 0.3f) {
    in.add_axis(axis::MouseX, rng_.range(-4.0f, 4.0f));
    in.add_axis(axis::MouseY, rng_.range(-2.0f, 2.0f));
  }
  // The callback is tested before the draw, so a source without one draws no number here, and its
  // sequence parts from that of a source with one and the same seed.
  if (clickables_ && rng_.value() < 0.01f) {
    auto targets = clickables_();
    if (!targets.empty()) in.click(targets[static_cast<std::size_t>(rng_.range(0, static_cast<int>(targets.size())))]);
  }
}

}  // namespace engine
