#pragma once
// Health and strength counters: 32-bit signed, breaking strictly below zero. Subtraction saturates
// at the ends of the range so that extreme level values cannot overflow.
#include <cstdint>
#include <limits>

namespace game {

inline int counter_minus(int value, int amount) {
  const std::int64_t r = static_cast<std::int64_t>(value) - amount;
  if (r < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  if (r > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  return static_cast<int>(r);
}

/// A counter breaks only strictly below zero: 0 is still whole.
inline bool counter_broken(int value) { return value < 0; }

}  // namespace game
