#pragma once
// Heap allocations of the whole program counted at the C allocator (bench/alloc_count): Bullet's,
// Detour's and the C++ library's as well as our own. Read bench::allocation_count() before and
// after the code to measure.
#include <cstddef>

#include "alloc_count/alloc_count.h"

namespace bench {
inline std::size_t allocation_count() { return static_cast<std::size_t>(alloc_count::count()); }
}  // namespace bench
