#pragma once
// Timed routines: C++20 coroutines resumed by the world between the frame's update and late update.
//
//   routine component_x::fire() {
//     co_await wait_seconds(0.1f);   // resumes in the first frame at or past now + 0.1 s
//     co_await next_frame();         // resumes in the next frame
//   }
//   start_routine(fire());           // runs the body at once up to its first co_await
#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <utility>

namespace engine {

class world;
class component;

namespace detail {
/// Coroutine frames come from per-size free lists, so a game that keeps starting short routines
/// (door ramps, fire chains, reloads) stops allocating once each frame size has been seen.
void* allocate_routine_frame(std::size_t size);
void free_routine_frame(void* frame, std::size_t size) noexcept;
}  // namespace detail

class routine {
 public:
  struct promise_type {
    world* owner_world = nullptr;
    std::uint32_t slot = 0;
    std::exception_ptr error;

    static void* operator new(std::size_t size) { return detail::allocate_routine_frame(size); }
    static void operator delete(void* frame, std::size_t size) noexcept {
      detail::free_routine_frame(frame, size);
    }

    routine get_return_object() {
      return routine{std::coroutine_handle<promise_type>::from_promise(*this)};
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept { error = std::current_exception(); }
  };
  using handle_type = std::coroutine_handle<promise_type>;

  routine() = default;
  explicit routine(handle_type h) : h_(h) {}
  routine(routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  routine& operator=(routine&& o) noexcept {
    if (this != &o) {
      if (h_) h_.destroy();
      h_ = std::exchange(o.h_, {});
    }
    return *this;
  }
  routine(const routine&) = delete;
  routine& operator=(const routine&) = delete;
  ~routine() {
    if (h_) h_.destroy();
  }
  /// Hands the coroutine over to the scheduler.
  handle_type release() { return std::exchange(h_, {}); }

 private:
  handle_type h_;
};

/// Suspends until the first frame whose time is at least now + seconds (never the same frame).
struct wait_seconds {
  float seconds;
  explicit wait_seconds(float s) : seconds(s) {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(routine::handle_type h) const;
  void await_resume() const noexcept {}
};

/// Suspends until the next frame.
struct next_frame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(routine::handle_type h) const;
  void await_resume() const noexcept {}
};

}  // namespace engine
