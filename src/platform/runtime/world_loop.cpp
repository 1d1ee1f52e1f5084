// The world's frame loop: components joining and leaving the per-step slots, hooks, the fixed
// steps and the frame, the end of the frame with its removals and scene changes.
#include <algorithm>
#include <cmath>

#include "platform/runtime/world.h"
#include "platform/scene/registry.h"

namespace engine {

// ---- components -----------------------------------------------------------------------------------

void world::component_attached(component& c) {
  // Made from a registration, the component knows its type already; made in code, it takes its
  // class's first registration.
  if (!c.type_) c.type_ = registry().find(typeid(c));
  c.sequence_ = next_sequence_++;
}

void world::component_activity(component& c, bool now_active) {
  if (now_active) {
    if (!c.awoken_) {
      c.awoken_ = true;
      run_hook(c, "awake", [&] { c.awake(); });
    }
    if (c.enabled_ && c.object_->active_in_hierarchy_ && !c.destroy_pending_) component_enabled_changed(c, true);
  } else {
    if (c.listed_) component_enabled_changed(c, false);
    stop_all_routines(c);
  }
}

void world::component_enabled_changed(component& c, bool now_active) {
  if (now_active) {
    if (c.listed_) return;
    c.listed_ = true;
    if (c.started_) enter_slots(c);
    run_hook(c, "on_enable", [&] { c.on_enable(); });
    if (!c.started_ && !c.start_queued_ && c.listed_) {
      c.start_queued_ = true;
      c.start_index_ = static_cast<std::uint32_t>(start_queue_.size());
      start_queue_.push_back(&c);
    }
  } else {
    if (!c.listed_) return;
    c.listed_ = false;
    if (c.slotted_) leave_slots(c);
    run_hook(c, "on_disable", [&] { c.on_disable(); });
  }
}

namespace {
void (*hook_of(const hook_table& h, int slot))(component&) {
  return slot == 0 ? h.fixed_update : slot == 1 ? h.update : h.late_update;
}
}  // namespace

void world::enter_slots(component& c) {
  c.slotted_ = true;
  pending_active_.push_back(&c);
}

void world::leave_slots(component& c) {
  c.slotted_ = false;
  auto p = std::find(pending_active_.begin(), pending_active_.end(), &c);
  if (p != pending_active_.end()) {
    pending_active_.erase(p);
    return;
  }
  for (int s = 0; s < slot_count; ++s) {
    if (!hook_of(c.hooks(), s)) continue;
    auto& list = slots_[static_cast<std::size_t>(s)];
    auto it = std::lower_bound(list.begin(), list.end(), c.sequence_,
                               [](const listed& l, std::uint64_t q) { return l.sequence < q; });
    if (it != list.end() && it->sequence == c.sequence_ && it->c == &c) {
      it->c = nullptr;
      it->call = nullptr;
      active_holes_ = true;
    }
  }
}

void world::sync_active_list() {
  if (!active_holes_ && pending_active_.empty()) return;
  std::sort(pending_active_.begin(), pending_active_.end(),
            [](component* a, component* b) { return a->sequence_ < b->sequence_; });
  for (int s = 0; s < slot_count; ++s) {
    auto& list = slots_[static_cast<std::size_t>(s)];
    bool append_only = !active_holes_ && (list.empty() || pending_active_.empty() ||
                                          pending_active_.front()->sequence_ > list.back().sequence);
    if (append_only) {
      for (auto* c : pending_active_)
        if (auto call = hook_of(c->hooks(), s)) list.push_back({c, call, c->sequence_});
      continue;
    }
    // Merge the list (without its holes) and the additions into the scratch list, then swap; the
    // lists keep their capacity, so a steady scene does not allocate here.
    auto& out = merge_scratch_;
    out.clear();
    std::size_t i = 0, j = 0;
    while (i < list.size() || j < pending_active_.size()) {
      if (j < pending_active_.size() && (i == list.size() || pending_active_[j]->sequence_ < list[i].sequence)) {
        component* c = pending_active_[j++];
        if (auto call = hook_of(c->hooks(), s)) out.push_back({c, call, c->sequence_});
      } else {
        if (list[i].c) out.push_back(list[i]);
        ++i;
      }
    }
    list.swap(out);
  }
  pending_active_.clear();
  active_holes_ = false;
}

template <class F>
void world::run_hook(component& c, const char* hook, F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    report_exception(c, hook, e.what());
  } catch (...) {
    report_exception(c, hook, "unknown exception");
  }
}

void world::run_slot(slot_index slot, const char* name) {
  sync_active_list();
  const auto& list = slots_[slot];
  // The list does not change size while the slot runs: additions wait, removals leave holes.
  for (std::size_t i = 0, n = list.size(); i < n; ++i) {
    const listed& e = list[i];
    if (!e.call) continue;
    component* c = e.c;
    auto call = e.call;
    run_hook(*c, name, [&] { call(*c); });
  }
}

void world::forget_start(component& c) {
  // Its place in the queue, not a search: a world torn down before its first frame forgets the
  // starts of every component in it.
  if (c.start_queued_ && c.start_index_ < start_queue_.size() && start_queue_[c.start_index_] == &c)
    start_queue_[c.start_index_] = nullptr;
}

void world::flush_starts() {
  for (std::size_t i = 0; i < start_queue_.size(); ++i) {
    component* c = start_queue_[i];
    if (!c) continue;
    c->start_queued_ = false;
    if (c->started_ || !c->is_active_and_enabled()) continue;
    c->started_ = true;
    run_hook(*c, "start", [&] { c->start(); });
    if (c->listed_ && !c->slotted_) enter_slots(*c);
  }
  start_queue_.clear();
}

// ---- the loop ---------------------------------------------------------------------------------------

void world::frame(float dt) {
  if (!std::isfinite(dt) || dt < 0) dt = 0;
  dt *= time_.time_scale_;
  ++time_.frame_count_;
  time_.delta_time_ = dt;
  time_.time_ += dt;
  trace_.set_clock(time_.frame_count_, time_.time_);

  input_.begin_frame();
  if (input_source_) input_source_->feed(input_, time_.time_);

  time_.fixed_accumulator_ += std::min(dt, time_.maximum_delta_time_);
  const double fixed = time_.fixed_delta_time_;
  if (fixed > 0)
    while (time_.fixed_accumulator_ + 1e-7 >= fixed) {
      time_.fixed_accumulator_ -= fixed;
      fixed_step();
    }

  flush_starts();
  run_slot(update_slot, "update");
  for (auto& m : modules_) m->frame_step(dt);
  resume_routines();
  run_slot(late_slot, "late_update");
  end_of_frame();
}

void world::fixed_step() {
  time_.in_fixed_step_ = true;
  time_.fixed_time_ += time_.fixed_delta_time_;
  flush_starts();
  run_slot(fixed_slot, "fixed_update");
  for (auto& m : modules_) m->fixed_step(time_.fixed_delta_time_);
  time_.in_fixed_step_ = false;
}

void world::request_scene_change(std::function<void(world&)> build) { scene_change_ = std::move(build); }

void world::end_of_frame() {
  if (!delayed_.empty()) {
    for (std::size_t i = 0; i < delayed_.size();) {
      auto& d = delayed_[i];
      auto* o = static_cast<game_object*>(d.target->target);
      if (!o) {
        delayed_.erase(delayed_.begin() + static_cast<std::ptrdiff_t>(i));
      } else if (time_.time_ + time_epsilon >= d.due) {
        destroy(*o);
        delayed_.erase(delayed_.begin() + static_cast<std::ptrdiff_t>(i));
      } else {
        ++i;
      }
    }
  }
  for (std::size_t i = 0; i < component_destroy_queue_.size(); ++i) {
    component* c = component_destroy_queue_[i];
    if (c && !c->object_->destroy_pending_) destroy_component_now(*c);
  }
  component_destroy_queue_.clear();
  // Hooks run by a removal may queue more removals; they are handled in this same pass.
  // The batch holds each token until its object's turn (an earlier removal may take it first), then
  // lets go, so that the removal sees only the references that outlive the object.
  while (!destroy_queue_.empty()) {
    std::vector<std::shared_ptr<life_token>>& batch = destroy_batch_;
    batch.clear();
    for (auto* o : destroy_queue_) batch.push_back(o->life_);
    destroy_queue_.clear();
    for (auto& t : batch) {
      auto* o = static_cast<game_object*>(t->target);
      t.reset();
      if (o) destroy_now(*o);
    }
  }
  destroy_batch_.clear();
  if (scene_change_) {
    auto build = std::move(scene_change_);
    scene_change_ = nullptr;
    for (auto& m : modules_) m->scene_leaving();
    clear_scene();
    for (auto& m : modules_) m->scene_cleared();
    build(*this);
  }
  for (auto& m : modules_) m->end_of_frame();
}

void world::notify_scene_loaded() {
  time_.fixed_delta_time_ = settings_.fixed_delta_time;
  time_.maximum_delta_time_ = settings_.maximum_delta_time;
  for (auto& m : modules_) m->scene_loaded();
}

void world::clear_scene() {
  std::vector<std::shared_ptr<life_token>> doomed;
  for (auto* r : roots_)
    if (!r->persistent_) doomed.push_back(r->life_);
  for (auto* t : templates_) doomed.push_back(t->life_);
  for (auto& t : doomed)
    if (auto* o = static_cast<game_object*>(t->target)) destroy_now(*o);
  destroy_queue_.clear();
  clips_.clear();
  textures_.clear();
}

void world::destroy_now(game_object& o) {
  trace_.emit("destroy", &o);
  o.destroy_pending_ = true;
  if (o.active_in_hierarchy_) o.refresh_activity(false);
  // Children first, then this object's components.
  while (!o.children_.empty()) destroy_now(*o.children_.back());
  // By index from the back: an on_destroy hook may add components to this object.
  for (std::size_t i = o.components_.size(); i-- > 0;) {
    component& c = *o.components_[i];
    if (c.listed_) component_enabled_changed(c, false);
    stop_all_routines(c);
    if (c.awoken_) run_hook(c, "on_destroy", [&] { c.on_destroy(); });
    stop_all_routines(c);  // on_destroy may have started one
    forget_start(c);
    c.destroy_pending_ = true;
    c.life_->target = nullptr;
  }
  // The paths are kept for messages about references that outlive their targets: where nothing
  // but the target itself holds its token, nothing can ask, and a removal builds no text.
  for (auto& c : o.components_)
    if (c->life_.use_count() > 1) c->life_->path = o.path() + "#" + std::string(c->type_name());
  for (auto& c : component_destroy_queue_)
    if (c && c->object_ == &o) c = nullptr;
  if (o.life_.use_count() > 1) o.life_->path = o.path();
  o.life_->target = nullptr;
  unlink(o);
}

void world::destroy_component_now(component& c) {
  game_object& o = *c.object_;
  if (trace_.enabled()) trace_.emit("remove", &o, {{"component", c.type_name()}});
  if (c.listed_) component_enabled_changed(c, false);
  stop_all_routines(c);
  if (c.awoken_) run_hook(c, "on_destroy", [&] { c.on_destroy(); });
  stop_all_routines(c);
  forget_start(c);
  if (c.life_.use_count() > 1) c.life_->path = o.path() + "#" + std::string(c.type_name());
  c.life_->target = nullptr;
  auto it = std::find_if(o.components_.begin(), o.components_.end(), [&](auto& p) { return p.get() == &c; });
  if (it != o.components_.end()) o.components_.erase(it);
}

}  // namespace engine
