#include "platform/runtime/world.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <unordered_set>

#include "platform/nav/nav_world.h"
#include "platform/physics/physics_world.h"
#include "platform/scene/registry.h"

namespace engine {

namespace {
constexpr double time_epsilon = 1e-6;  // frame times are sums of float steps

/// From the back: what goes is most often what came last (a failed load discards its objects
/// newest first), which keeps a whole discard linear.
void erase_value(std::vector<game_object*>& v, game_object* o) {
  auto it = std::find(v.rbegin(), v.rend(), o);
  if (it != v.rend()) v.erase(std::next(it).base());
}
}  // namespace

world::world(const component_registry& registry, std::uint64_t seed) : world_services(registry), random_(seed) {
  layer_names_[0] = "Default";
  layer_names_[1] = "TransparentFX";
  layer_names_[2] = "Ignore Raycast";
  layer_names_[4] = "Water";
  layer_names_[5] = "UI";
  auto physics = std::make_unique<physics_world>(*this);
  physics_ = physics.get();
  offer<physics_world>(*physics_);
  offer<particle_simulation>(*physics_);
  add_module(std::move(physics));
  auto nav = std::make_unique<nav_world>(*this);
  nav_ = nav.get();
  offer<nav_world>(*nav_);
  add_module(std::move(nav));
  for (auto make : registry.world_modules()) {
    made_module m = make(*this);
    offer(m.service_key, m.service);
    add_module(std::move(m.module));
  }
  flow_ = service<flow_services>();
  input_.set_cursor_listener([this](std::string_view change) {
    if (trace_.enabled())
      trace_.emit("cursor", std::string_view{},
                  {{"action", change}, {"visible", input_.cursor_visible()}, {"locked", input_.cursor_locked()}});
  });
}

world_module& world::add_module(std::unique_ptr<world_module> m) {
  modules_.push_back(std::move(m));
  return *modules_.back();
}

void world::missing_flow() {
  throw std::logic_error("this world has no flow services: its registry registers no flow components");
}

world::~world() {
  // Sinks usually belong to the owner of the world, which may be partly gone already: teardown
  // is not part of any run, so it is neither traced nor logged.
  trace_.clear_sinks();
  drop_log_sink();
  // Remove every object with its hooks, so routines and services let go before they are freed.
  std::vector<game_object*> all = roots_;
  all.insert(all.end(), templates_.begin(), templates_.end());
  for (auto* o : all) destroy_now(*o);
  while (!modules_.empty()) modules_.pop_back();  // the last added first
  physics_ = nullptr;
  nav_ = nullptr;
  flow_ = nullptr;
}

// ---- objects --------------------------------------------------------------------------------------

game_object& world::make_object(std::string name, game_object* parent, bool as_template) {
  auto obj = std::make_unique<game_object>(*this, *this, std::move(name));
  game_object& o = *obj;
  o.store_index_ = store_.size();
  store_.push_back(std::move(obj));
  if (parent) {
    o.parent_ = parent;
    parent->children_.push_back(&o);
  } else if (as_template) {
    o.template_ = true;
    templates_.push_back(&o);
  } else {
    roots_.push_back(&o);
  }
  o.active_in_hierarchy_ = !o.template_ && (!parent || parent->active_in_hierarchy_);
  return o;
}

game_object& world::create_object(std::string name, game_object* parent) {
  return make_object(std::move(name), parent, false);
}

game_object& world::create_template(std::string name, game_object* parent) {
  return make_object(std::move(name), parent, true);
}

void world::reparent(game_object& o, game_object* new_parent) {
  if (new_parent == o.parent_) return;
  for (game_object* p = new_parent; p; p = p->parent_)
    if (p == &o) return;  // would make a cycle
  if (o.parent_) erase_value(o.parent_->children_, &o);
  else if (o.template_) erase_value(templates_, &o);
  else erase_value(roots_, &o);
  o.parent_ = new_parent;
  if (new_parent) {
    new_parent->children_.push_back(&o);
    o.template_ = false;
  } else if (o.template_) {
    templates_.push_back(&o);
  } else {
    roots_.push_back(&o);
  }
  o.refresh_activity(new_parent ? new_parent->active_in_hierarchy_ : !o.template_);
}

void world::add_to_scene(const std::vector<game_object*>& template_roots) {
  // Out of the template list in one pass (one erase a root made 900,000 roots quadratic), then
  // into the scene in order, each woken as add_to_scene does.
  std::unordered_set<const game_object*> moving;
  for (auto* r : template_roots)
    if (r->template_) moving.insert(r);
  std::erase_if(templates_, [&](game_object* t) { return moving.count(t) != 0; });
  for (auto* r : template_roots) {
    if (!moving.count(r)) continue;
    r->template_ = false;
    roots_.push_back(r);
    r->refresh_activity(true);
  }
}

void world::add_to_scene(game_object& root, game_object* parent) {
  if (!root.template_) return;
  erase_value(templates_, &root);
  root.template_ = false;
  if (parent) {
    root.parent_ = parent;
    parent->children_.push_back(&root);
  } else {
    roots_.push_back(&root);
  }
  root.refresh_activity(parent ? parent->active_in_hierarchy_ : true);
}

game_object& world::copy_tree(const game_object& src, game_object* parent, bool /*as_template*/,
                              std::map<const game_object*, game_object*>& objs,
                              std::map<const component*, component*>& comps) {
  game_object& dst = make_object(src.name_, parent, parent == nullptr);
  dst.tag_ = src.tag_;
  dst.layer_ = src.layer_;
  dst.active_self_ = src.active_self_;
  dst.transform_.local_position_ = src.transform_.local_position_;
  dst.transform_.local_rotation_ = src.transform_.local_rotation_;
  dst.transform_.local_scale_ = src.transform_.local_scale_;
  objs[&src] = &dst;
  for (auto& c : src.components_) {
    if (c->destroy_pending_) continue;
    const component_type* t = c->type();
    if (!t || !t->create) {
      log(log_level::error, "cannot copy a component of an unregistered type", &src);
      continue;
    }
    auto copy = t->create();
    copy->enabled_ = c->enabled_;
    comps[c.get()] = copy.get();
    dst.attach(std::move(copy));
  }
  for (auto* ch : src.children_) copy_tree(*ch, &dst, true, objs, comps);
  return dst;
}

game_object& world::copy_as_template(const game_object& original, game_object* parent) {
  ref_remap remap;
  game_object& root = copy_tree(original, nullptr, true, remap.objects, remap.components);
  for (auto& [src, dst] : remap.components) registry().copy_fields(*src, *dst, remap);
  if (parent) reparent(root, parent);
  return root;
}

void world::discard_template(game_object& o) {
  if (!o.is_template()) return;
  // Never part of the scene, so no hook ran and no routine, service or queue knows it.
  while (!o.children_.empty()) discard_template(*o.children_.back());
  for (auto& c : component_destroy_queue_)
    if (c && c->object_ == &o) c = nullptr;
  erase_value(destroy_queue_, &o);
  unlink(o);
}

game_object& world::instantiate(const game_object& original, vec3 position, quat rotation, game_object* parent,
                                std::string_view name) {
  game_object& root = copy_as_template(original);
  if (!name.empty()) root.set_name(std::string(name));
  if (parent) {
    root.transform_.local_position_ = parent->transform_.inverse_transform_point(position);
    root.transform_.local_rotation_ = (parent->transform_.rotation().inverse() * rotation).normalized();
  } else {
    root.transform_.local_position_ = position;
    root.transform_.local_rotation_ = rotation.normalized();
  }
  add_to_scene(root, parent);
  if (trace_.enabled()) trace_.emit("spawn", &root, {{"from", original.path()}, {"position", position}});
  return root;
}

game_object& world::instantiate(const game_object& original) {
  return instantiate(original, original.transform_.position(), original.transform_.rotation());
}

void world::destroy(game_object& o, float delay) {
  if (delay > 0) {
    delayed_.push_back({time_.time_ + delay, o.life_});
    return;
  }
  if (o.destroy_pending_) return;
  o.destroy_pending_ = true;
  destroy_queue_.push_back(&o);
}

void world::destroy(component& c) {
  if (c.destroy_pending_) return;
  c.destroy_pending_ = true;
  component_destroy_queue_.push_back(&c);
}

void world::keep_across_scenes(game_object& o) {
  game_object* root = &o;
  if (o.parent_) {
    reparent(o, nullptr);  // only root objects survive a scene change
  }
  root->persistent_ = true;
}

template <class Match>
game_object* world::first_live(Match&& match) const {
  std::vector<game_object*> stack(roots_.rbegin(), roots_.rend());
  while (!stack.empty()) {
    game_object* o = stack.back();
    stack.pop_back();
    if (!o->active_in_hierarchy_ || o->destroy_pending_) continue;  // a marked object takes its subtree
    if (match(*o)) return o;
    stack.insert(stack.end(), o->children_.rbegin(), o->children_.rend());
  }
  return nullptr;
}

game_object* world::find(std::string_view name_or_path) const {
  if (name_or_path.find('/') != std::string_view::npos) {
    auto* o = find_path(name_or_path.front() == '/' ? name_or_path.substr(1) : name_or_path);
    if (!o || !o->active_in_hierarchy_) return nullptr;
    for (auto* p = o; p; p = p->parent_)
      if (p->destroy_pending_) return nullptr;
    return o;
  }
  return first_live([&](const game_object& o) { return o.name_ == name_or_path; });
}

std::vector<game_object*> world::find_all_with_tag(std::string_view tag) const {
  std::vector<game_object*> out;
  first_live([&](game_object& o) {
    if (o.tag_ == tag) out.push_back(&o);
    return false;  // on to the end
  });
  return out;
}

game_object* world::find_with_tag(std::string_view tag) const {
  return first_live([&](const game_object& o) { return o.tag_ == tag; });
}

game_object* world::find_path(std::string_view path) const {
  const std::vector<game_object*>* list = &roots_;
  if (path.rfind("template:", 0) == 0) {
    path.remove_prefix(9);
    list = &templates_;
  }
  auto slash = path.find('/');
  std::string_view first = path.substr(0, slash);
  for (auto* r : *list)
    if (r->name_ == first)
      return slash == std::string_view::npos ? r : r->find_child(path.substr(slash + 1));
  return nullptr;
}

game_object* world::find_template(std::string_view name) const {
  for (auto* t : templates_)
    if (t->name_ == name) return t;
  return nullptr;
}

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
    if (c.start_queued_) std::replace(start_queue_.begin(), start_queue_.end(), &c, static_cast<component*>(nullptr));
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

void world::unlink(game_object& o) {
  if (o.parent_) erase_value(o.parent_->children_, &o);
  else if (o.template_) erase_value(templates_, &o);
  else erase_value(roots_, &o);
  std::size_t i = o.store_index_;
  if (i != store_.size() - 1) {
    std::swap(store_[i], store_.back());
    store_[i]->store_index_ = i;
  }
  store_.pop_back();  // frees o and its components
}

void world::destroy_component_now(component& c) {
  game_object& o = *c.object_;
  if (trace_.enabled()) trace_.emit("remove", &o, {{"component", c.type_name()}});
  if (c.listed_) component_enabled_changed(c, false);
  stop_all_routines(c);
  if (c.awoken_) run_hook(c, "on_destroy", [&] { c.on_destroy(); });
  stop_all_routines(c);
  if (c.start_queued_) std::replace(start_queue_.begin(), start_queue_.end(), &c, static_cast<component*>(nullptr));
  if (c.life_.use_count() > 1) c.life_->path = o.path() + "#" + std::string(c.type_name());
  c.life_->target = nullptr;
  auto it = std::find_if(o.components_.begin(), o.components_.end(), [&](auto& p) { return p.get() == &c; });
  if (it != o.components_.end()) o.components_.erase(it);
}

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

// ---- level data and messages -------------------------------------------------------------------------

const std::string& world::layer_name(int layer) const {
  static const std::string none;
  return layer >= 0 && layer < 32 ? layer_names_[static_cast<std::size_t>(layer)] : none;
}

void world::set_layer_name(int layer, std::string name) {
  if (layer >= 0 && layer < 32) layer_names_[static_cast<std::size_t>(layer)] = std::move(name);
}

int world::layer_from_name(std::string_view name) const {
  for (std::size_t i = 0; i < layer_names_.size(); ++i)
    if (!name.empty() && layer_names_[i] == name) return static_cast<int>(i);
  return -1;
}

audio_clip world::find_clip(std::string_view name) const {
  auto it = clips_.find(name);
  return it == clips_.end() ? nullptr : it->second;
}

texture world::find_texture(std::string_view name) const {
  auto it = textures_.find(name);
  return it == textures_.end() ? nullptr : it->second;
}

}  // namespace engine
