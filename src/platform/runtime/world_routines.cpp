// Timed routines: starting, resuming and stopping the world's coroutines, and the waits they await.
#include <algorithm>

#include "platform/runtime/world.h"

namespace engine {

// ---- routines ---------------------------------------------------------------------------------------

routine_handle world::start_routine(component& owner, routine r) {
  auto h = r.release();
  if (!h) return {};
  if (!owner.object_ || !owner.object_->active_in_hierarchy_ || owner.destroy_pending_) {
    h.destroy();
    log(log_level::warning, "routine not started: the object is inactive", owner.object_);
    return {};
  }
  std::uint32_t slot;
  if (!free_slots_.empty()) {
    slot = free_slots_.back();
    free_slots_.pop_back();
  } else {
    slot = static_cast<std::uint32_t>(routine_slots_.size());
    routine_slots_.push_back({});
  }
  auto& s = routine_slots_[slot];
  s.handle = h;
  s.owner = &owner;
  s.running = false;
  s.stop_requested = false;
  h.promise().owner_world = this;
  h.promise().slot = slot;
  routine_handle rh{slot, s.generation};
  owner.routines_.push_back(rh);
  resume(slot);
  return rh;
}

void world::resume(std::uint32_t slot) {
  {
    auto& s = routine_slots_[slot];
    s.running = true;
    s.handle.resume();
  }
  auto& s = routine_slots_[slot];  // the vector may have grown while the body ran
  s.running = false;
  auto& p = s.handle.promise();
  if (p.error) {
    try {
      std::rethrow_exception(p.error);
    } catch (const std::exception& e) {
      report_exception(*s.owner, "routine", e.what());
    } catch (...) {
      report_exception(*s.owner, "routine", "unknown exception");
    }
    finish_routine(slot);
  } else if (s.handle.done() || s.stop_requested) {
    finish_routine(slot);
  }
}

void world::finish_routine(std::uint32_t slot) {
  auto& s = routine_slots_[slot];
  if (!s.handle) return;
  auto h = s.handle;
  component* owner = s.owner;
  routine_handle rh{slot, s.generation};
  s.handle = {};
  s.owner = nullptr;
  ++s.generation;
  if (s.generation == 0) s.generation = 1;
  free_slots_.push_back(slot);
  auto& list = owner->routines_;
  auto it = std::find(list.begin(), list.end(), rh);
  if (it != list.end()) list.erase(it);
  h.destroy();
}

void world::stop_routine(component& owner, routine_handle h) {
  if (!h || h.slot >= routine_slots_.size()) return;
  auto& s = routine_slots_[h.slot];
  if (s.generation != h.generation || s.owner != &owner || !s.handle) return;
  if (s.running) s.stop_requested = true;
  else finish_routine(h.slot);
}

void world::stop_all_routines(component& owner) {
  auto list = owner.routines_;
  for (auto h : list) stop_routine(owner, h);
}

void world::schedule_wait(std::uint32_t slot, double seconds) {
  auto& s = routine_slots_[slot];
  // Waits count on the frame clock, also when they start inside a fixed step: the fixed clock can
  // lag the frame clock by up to the catch-up cap, which would end such a wait early.
  waiting_.push_back({slot, s.generation, time_.time_ + seconds, time_.frame_count_ + 1});
}

void world::resume_routines() {
  std::swap(waiting_, waiting_swap_);
  waiting_.clear();
  const double now = time_.time_ + time_epsilon;
  const std::uint64_t frame = time_.frame_count_;
  for (const auto& w : waiting_swap_) {
    // Due check first: it needs only the entry, so the many routines still waiting stay cheap.
    if (frame < w.due_frame || now < w.due_time) {
      waiting_.push_back(w);
      continue;
    }
    auto& s = routine_slots_[w.slot];
    if (s.generation != w.generation || !s.handle) continue;  // stopped
    if (!s.stop_requested) resume(w.slot);
  }
  waiting_swap_.clear();
}

void wait_seconds::await_suspend(routine::handle_type h) const {
  auto& p = h.promise();
  p.owner_world->schedule_wait(p.slot, seconds > 0 ? seconds : 0);
}

void next_frame::await_suspend(routine::handle_type h) const {
  auto& p = h.promise();
  p.owner_world->schedule_wait(p.slot, 0);
}

}  // namespace engine
