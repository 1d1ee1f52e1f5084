// The world: its modules, its objects and templates (making, copying, moving, finding them) and
// the level data it holds. The frame loop is in world_loop.cpp, the routines in world_routines.cpp.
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
/// From the back: what goes is most often what came last (children are removed last first),
/// which keeps a whole removal linear.
void erase_value(std::vector<game_object*>& v, game_object* o) {
  // The search runs backwards, so the match is a reverse iterator, whose base() lies one past its
  // element. Stepping on by one before base() gives the forward iterator to the match itself: for
  // b in {a, b, c}, it.base() is c and next(it).base() is b. A value that is absent leaves the
  // vector as it was.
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
  // Physics and nav go in before the registry's modules: the order of the list is the order of the
  // hooks, and a factory called below with this world finds both in place. The raw pointers only
  // observe; modules_ owns the modules.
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
  // Looked up once the registry's modules have offered their services. It stays null when none of
  // them offers flow, and flow() then throws through missing_flow().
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
  std::vector<game_object*> all(roots_.begin(), roots_.end());
  // The roots and templates are copied into a list of their own because destroy_now() unlinks each
  // object from the very lists being walked. Children need no entry, as they go with their parent.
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
  // The object remembers its place in store_, so that unlink() can free it without a search.
  o.store_index_ = store_.size();
  store_.push_back(std::move(obj));
  if (parent) {
    o.parent_ = parent;
    parent->children_.push_back(&o);
  } else if (as_template) {
    // Only the root of a template tree carries the flag and sits in templates_. With a parent
    // given, as_template has no effect: the new object belongs to whichever tree the parent is in.
    o.template_ = true;
    templates_.push_back(&o);
  } else {
    roots_.push_back(&o);
  }
  // A template root starts inactive and its children inherit that, which keeps hooks from running
  // anywhere in a template tree until add_to_scene() refreshes it.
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
  // Asking for the current parent changes nothing, not even the order among siblings.
  if (new_parent == o.parent_) return;
  for (game_object* p = new_parent; p; p = p->parent_)
    if (p == &o) return;  // would make a cycle
  if (o.parent_) erase_value(o.parent_->children_, &o);
  else if (o.template_) templates_.erase(&o);
  else roots_.erase(&o);
  o.parent_ = new_parent;
  if (new_parent) {
    new_parent->children_.push_back(&o);
    o.template_ = false;
  } else if (o.template_) {
    templates_.push_back(&o);
  } else {
    roots_.push_back(&o);
  }
  // Comes last because it can run hooks, which must find the parent and child links already
  // agreeing. Moving a child out of an inactive parent to the root can therefore wake it.
  o.refresh_activity(new_parent ? new_parent->active_in_hierarchy_ : !o.template_);
}

void world::add_to_scene(const std::vector<game_object*>& template_roots) {
  // Out of the template list in one pass (one erase a root made 900,000 roots quadratic), then
  // into the scene in order, each woken as add_to_scene does.
  std::unordered_set<const game_object*> moving;
  for (auto* r : template_roots)
    if (r->template_) moving.insert(r);
  templates_.erase_if([&](game_object* t) { return moving.count(t) != 0; });
  for (auto* r : template_roots) {
    // Objects that were not template roots on entry are skipped, since they already have a place
    // in the scene or under a parent.
    if (!moving.count(r)) continue;
    r->template_ = false;
    roots_.push_back(r);
    r->refresh_activity(true);
  }
}

void world::add_to_scene(game_object& root, game_object* parent) {
  if (!root.template_) return;
  templates_.erase(&root);
  root.template_ = false;
  if (parent) {
    root.parent_ = parent;
    parent->children_.push_back(&root);
  } else {
    roots_.push_back(&root);
  }
  root.refresh_activity(parent ? parent->active_in_hierarchy_ : true);
}

// First of two passes: builds the objects and blank components and records each original with its
// copy in the two maps. Field values wait for copy_as_template(), because a reference may point at
// a part of the tree that has not been copied yet.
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
    // A component marked for removal gets no copy and so no entry in the map.
    if (c->destroy_pending_) continue;
    const component_type* t = c->type();
    if (!t || !t->create) {
      log(log_level::error, "cannot copy a component of an unregistered type", &src);
      continue;
    }
    auto copy = t->create();
    copy->enabled_ = c->enabled_;
    // Recorded before the move below; the component stays at the same address when attach() takes
    // ownership.
    comps[c.get()] = copy.get();
    dst.attach(std::move(copy));
  }
  for (auto* ch : src.children_) copy_tree(*ch, &dst, true, objs, comps);
  return dst;
}

game_object& world::copy_as_template(const game_object& original, game_object* parent) {
  ref_remap remap;
  game_object& root = copy_tree(original, nullptr, true, remap.objects, remap.components);
  // Second pass: the maps are complete now, so a reference to any copied object or component can
  // be turned to its copy, whatever the order of copying.
  for (auto& [src, dst] : remap.components) registry().copy_fields(*src, *dst, remap);
  // Linked only after copying has ended, so the parent may even lie inside the original without
  // the copy walking into itself. Under an active parent this also wakes the copy.
  if (parent) reparent(root, parent);
  return root;
}

void world::discard_template(game_object& o) {
  if (!o.is_template()) return;
  // Never part of the scene, so no hook ran and no routine, service or queue knows it.
  while (!o.children_.empty()) discard_template(*o.children_.back());
  // Both removal queues hold raw pointers, so entries for this object must go before unlink()
  // frees it. Component entries are nulled, which end_of_frame() skips.
  for (auto& c : component_destroy_queue_)
    if (c && c->object_ == &o) c = nullptr;
  erase_value(destroy_queue_, &o);
  unlink(o);
}

game_object& world::instantiate(const game_object& original, vec3 position, quat rotation, game_object* parent,
                                std::string_view name) {
  // The copy stays an inactive template while its name and pose are set, so that awake and
  // on_enable, run by add_to_scene() below, already see the final values.
  game_object& root = copy_as_template(original);
  if (!name.empty()) root.set_name(std::string(name));
  if (parent) {
    // The given pose is in world space and is stored relative to the parent. With an unrotated,
    // unscaled parent at (10, 0, 0), position (12, 0, 0) becomes local (2, 0, 0). The scale stays
    // the original's local one.
    root.transform_.local_position_ = parent->transform_.inverse_transform_point(position);
    root.transform_.local_rotation_ = (parent->transform_.rotation().inverse() * rotation).normalized();
  } else {
    root.transform_.local_position_ = position;
    root.transform_.local_rotation_ = rotation.normalized();
  }
  add_to_scene(root, parent);
  // Emitted after the hooks have run, so whatever they trace comes before the spawn event. The
  // check avoids building the path when nobody listens.
  if (trace_.enabled()) trace_.emit("spawn", &root, {{"from", original.path()}, {"position", position}});
  return root;
}

game_object& world::instantiate(const game_object& original) {
  // Takes the original's world pose but not its parent: the copy becomes a scene root.
  return instantiate(original, original.transform_.position(), original.transform_.rotation());
}

void world::destroy(game_object& o, float delay) {
  if (delay > 0) {
    // At time 2 a delay of 0.5 falls due at 2.5, checked in end_of_frame(). The life token is held
    // instead of the object, so one removed earlier is noticed by its null target. The object is
    // not marked yet, and lookups still find it.
    delayed_.push_back({time_.time_ + delay, o.life_});
    return;
  }
  // The mark keeps an object from being queued twice, and hides it and its subtree from find() and
  // the tag searches at once, though it is freed only at the end of the frame.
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
  // Depth-first with a stack of its own. Roots and children are pushed in reverse, so the first of
  // them is popped first and results come in hierarchy order.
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
    // Only the object asked for carries the removal mark, so its ancestors must be checked as
    // well: a marked parent will take this object with it.
    for (auto* p = o; p; p = p->parent_)
      if (p->destroy_pending_) return nullptr;
    return o;
  }
  return first_live([&](const game_object& o) { return o.name_ == name_or_path; });
}

std::vector<game_object*> world::find_all_with_tag(std::string_view tag) const {
  std::vector<game_object*> out;
  // The matcher collects and refuses every object, which turns the search for the first match into
  // a full walk.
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
  const object_list* list = &roots_;
  if (path.rfind("template:", 0) == 0) {
    path.remove_prefix(9);
    list = &templates_;
  }
  // Splits off the root's name: "a/b/c" looks for a root "a" and hands "b/c" to find_child().
  // Without a slash the whole path is the root's name.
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

// Takes the object out of its list and frees it. Both callers remove the children first, since a
// child left behind would point at a freed parent.
void world::unlink(game_object& o) {
  if (o.parent_) erase_value(o.parent_->children_, &o);
  else if (o.template_) templates_.erase(&o);
  else roots_.erase(&o);
  std::size_t i = o.store_index_;
  // Fills the gap with the last object, so removal needs no shifting: with five objects, removing
  // index 1 moves the one at index 4 there and corrects its store_index_. The order of store_
  // therefore means nothing.
  if (i != store_.size() - 1) {
    std::swap(store_[i], store_.back());
    store_[i]->store_index_ = i;
  }
  store_.pop_back();  // frees o and its components
}

// ---- level data and messages -------------------------------------------------------------------------

const std::string& world::layer_name(int layer) const {
  static const std::string none;
  // An index outside 0 to 31 gives a static empty string, so the returned reference stays valid.
  return layer >= 0 && layer < 32 ? layer_names_[static_cast<std::size_t>(layer)] : none;
}

void world::set_layer_name(int layer, std::string name) {
  if (layer >= 0 && layer < 32) layer_names_[static_cast<std::size_t>(layer)] = std::move(name);
}

int world::layer_from_name(std::string_view name) const {
  // An empty name is refused because unnamed layers hold empty strings: it would otherwise match
  // layer 3, which the constructor leaves unnamed. Of two layers with the same name, the lower
  // index wins.
  for (std::size_t i = 0; i < layer_names_.size(); ++i)
    if (!name.empty() && layer_names_[i] == name) return static_cast<int>(i);
  return -1;
}

audio_clip world::find_clip(std::string_view name) const {
  // The map's transparent comparison (std::less<>) lets the view be looked up without building a
  // std::string.
  auto it = clips_.find(name);
  return it == clips_.end() ? nullptr : it->second;
}

texture world::find_texture(std::string_view name) const {
  auto it = textures_.find(name);
  return it == textures_.end() ? nullptr : it->second;
}

}  // namespace engine
