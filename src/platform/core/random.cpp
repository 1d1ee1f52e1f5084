/*
 * Turns one 64-bit seed into a repeatable stream of draws: reseed fills the four state words,
 * next_u64 advances them, and both range overloads map one output into the asked interval. The
 * order and number of draws therefore decide every later value.
 */
#include "platform/core/random.h"

namespace engine {

namespace {
std::uint64_t splitmix(std::uint64_t& x) {
  std::uint64_t z = (x += 0x9e3779b97f4a7c15ULL);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}
std::uint64_t rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
}  // namespace

void random_source::reseed(std::uint64_t seed) {
  // splitmix advances seed by reference, so the four words differ. They can't all be zero, a state
  // from which next_u64 would return zero forever.
  for (auto& s : s_) s = splitmix(seed);
}

std::uint64_t random_source::next_u64() {  // xoshiro256**
  std::uint64_t result = rotl(s_[1] * 5, 7) * 9;
  std::uint64_t t = s_[1] << 17;
  s_[2] ^= s_[0];
  s_[3] ^= s_[1];
  s_[1] ^= s_[2];
  s_[0] ^= s_[3];
  s_[2] ^= t;
  s_[3] = rotl(s_[3], 45);
  return result;
}

double random_source::unit_from_bits(std::uint64_t bits) {
  // 24 random bits over 2^24 - 1 steps, so both 0 and 1 can be drawn.
  return static_cast<double>(bits >> 40) / static_cast<double>((1u << 24) - 1);
}

float random_source::range(float lo, float hi) {
  double u = unit_from_bits(next_u64());
  float v = static_cast<float>(lo + (static_cast<double>(hi) - lo) * u);
  // Rounding to float must not step past either end.
  float a = lo < hi ? lo : hi, b = lo < hi ? hi : lo;
  return v < a ? a : (v > b ? b : v);
}

int random_source::range(int lo, int hi) {
  // Returns before drawing, so an empty range leaves the stream unmoved.
  if (hi <= lo) return lo;
  std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(hi) - lo);
  return static_cast<int>(lo + static_cast<std::int64_t>(next_u64() % span));
}

}  // namespace engine
