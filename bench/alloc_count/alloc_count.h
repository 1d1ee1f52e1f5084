#pragma once
// Counts heap allocations at the C allocator: malloc, calloc, realloc, aligned_alloc,
// posix_memalign, memalign and valloc are replaced in the programs that link this (the benchmarks
// and, outside sanitizer builds, the tests), so that what Bullet, Detour and the C++ library
// allocate counts as well as our own `new`. Sanitizers replace the allocator themselves: there the
// counter is not linked and SANDBOX_ALLOC_COUNT is not defined.
#include <cstdint>

namespace alloc_count {
/// Allocation calls so far, all threads.
std::uint64_t count();
}  // namespace alloc_count
