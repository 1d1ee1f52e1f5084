#pragma once
// The world's seeded random source. The same seed gives the same draws on every machine.
#include <array>
#include <cstdint>

namespace engine {

class random_source {
 public:
  explicit random_source(std::uint64_t seed = 1) { reseed(seed); }
  void reseed(std::uint64_t seed);

  /// Uniform float in [lo, hi], both ends included.
  float range(float lo, float hi);
  /// Uniform integer in [lo, hi): the upper bound is excluded; returns lo when hi <= lo.
  int range(int lo, int hi);
  /// Uniform float in [0, 1], both ends included.
  float value() { return range(0.0f, 1.0f); }
  std::uint64_t next_u64();
  /// The [0, 1] value a float draw makes of 64 random bits: 0 for all zero bits, 1 for all ones.
  static double unit_from_bits(std::uint64_t bits);
  /// The generator's whole state (the state hash reads it).
  std::array<std::uint64_t, 4> state() const { return {s_[0], s_[1], s_[2], s_[3]}; }

 private:
  std::uint64_t s_[4]{};
};

}  // namespace engine
