// The C allocator's entry points, counted, then handed to glibc's own implementation.
#include "alloc_count.h"

#include <atomic>
#include <cerrno>
#include <cstddef>

#include <unistd.h>

extern "C" {
// These are glibc's internal names for its allocator. The replacements below forward to them
// because calling `malloc` from here would re-enter the replacement and recurse.
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* __libc_memalign(std::size_t, std::size_t);
void __libc_free(void*);
}

namespace {
// Constant-initialized, so allocations made by static constructors before main already count.
// Relaxed order is enough: only the total matters, and no other data is published through it.
std::atomic<std::uint64_t> calls{0};
inline void counted() { calls.fetch_add(1, std::memory_order_relaxed); }
}  // namespace

std::uint64_t alloc_count::count() { return calls.load(std::memory_order_relaxed); }

extern "C" {
void* malloc(std::size_t n) {
  counted();
  return __libc_malloc(n);
}
void* calloc(std::size_t n, std::size_t size) {
  counted();
  return __libc_calloc(n, size);
}
void* realloc(void* p, std::size_t n) {
  if (n != 0) counted();  // realloc(p, 0) frees
  return __libc_realloc(p, n);
}
void free(void* p) { __libc_free(p); }
void* memalign(std::size_t align, std::size_t n) {
  counted();
  return __libc_memalign(align, n);
}
void* aligned_alloc(std::size_t align, std::size_t n) {
  counted();
  return __libc_memalign(align, n);
}
// Errors come back as the return value and leave `*out` untouched. A rejected alignment is not
// counted: 24 & 23 is 16, so 24 gives EINVAL.
int posix_memalign(void** out, std::size_t align, std::size_t n) {
  if (align < sizeof(void*) || (align & (align - 1)) != 0) return EINVAL;
  counted();
  void* p = __libc_memalign(align, n);
  if (!p) return ENOMEM;
  *out = p;
  return 0;
}
void* valloc(std::size_t n) {
  counted();
  return __libc_memalign(static_cast<std::size_t>(sysconf(_SC_PAGESIZE)), n);
}
}
