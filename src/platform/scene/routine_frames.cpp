// Recycled coroutine frames. Frames are grouped in 64-byte size classes up to 4 KiB; a freed frame
// goes on its class's list and the next frame of that class takes it. Larger frames, and every frame
// in sanitizer builds (so use-after-free of a frame stays visible), go straight to the heap.
#include <array>
#include <new>
#include <utility>

#include "platform/scene/routine.h"

#if defined(__SANITIZE_ADDRESS__)
#define ENGINE_ROUTINE_POOL 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ENGINE_ROUTINE_POOL 0
#endif
#endif
#ifndef ENGINE_ROUTINE_POOL
#define ENGINE_ROUTINE_POOL 1
#endif

namespace engine::detail {
namespace {

constexpr std::size_t class_bytes = 64;
constexpr std::size_t class_count = 64;  // frames up to 4 KiB are recycled

struct free_frame {
  free_frame* next;
};

// One set of lists per thread: frames are made and destroyed on the thread running the world, and
// a frame freed on another thread simply joins that thread's lists. The lists are plain pointers with
// no destructor, so a world torn down during static destruction can still free its frames; what they
// hold stays reserved for the life of the process, like any allocator's cache.
constinit thread_local std::array<free_frame*, class_count> heads{};

std::size_t class_of(std::size_t size) { return (size + class_bytes - 1) / class_bytes; }

}  // namespace

void* allocate_routine_frame(std::size_t size) {
  const std::size_t c = class_of(size);
  if (!ENGINE_ROUTINE_POOL || c == 0 || c > class_count) return ::operator new(size);
  auto*& head = heads[c - 1];
  if (head) return std::exchange(head, head->next);
  return ::operator new(c * class_bytes);
}

void free_routine_frame(void* frame, std::size_t size) noexcept {
  const std::size_t c = class_of(size);
  if (!ENGINE_ROUTINE_POOL || c == 0 || c > class_count) {
    ::operator delete(frame);
    return;
  }
  auto*& head = heads[c - 1];
  head = ::new (frame) free_frame{head};
}

}  // namespace engine::detail
