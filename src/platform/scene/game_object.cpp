/*
 * Keeps each object's cached activity in step with its own flag and its ancestors', and resolves
 * names and paths in the tree. A change enters through set_active, and refresh_activity carries it
 * down, notifying an object's components before its children. Both add_component forms end in
 * attach, which takes ownership and brings the component up to the object's current state.
 */
#include "platform/scene/game_object.h"

#include "platform/scene/registry.h"
#include "platform/scene/world_services.h"

namespace engine {

game_object::game_object(world_services& services, engine::world& w, std::string name)
    : services_(&services), world_(&w), name_(std::move(name)), transform_(*this), life_(std::make_shared<life_token>()) {
  life_->target = this;
}

game_object::~game_object() {
  life_->target = nullptr;
}

void game_object::set_name(std::string n) { name_ = std::move(n); }
void game_object::set_tag(std::string t) { tag_ = std::move(t); }
// Clamps to the 32 layers a layer_mask can hold: -1 becomes 0 and 40 becomes 31.
void game_object::set_layer(int layer) { layer_ = layer < 0 ? 0 : (layer > 31 ? 31 : layer); }

void game_object::set_active(bool on) {
  if (active_self_ == on) return;
  active_self_ = on;
  // Before the hooks it causes, so the trace reads in cause order; templates change silently.
  if (services_->trace().enabled() && !is_template()) services_->trace().emit(on ? "activate" : "deactivate", this);
  refresh_activity(parent_ ? parent_->active_in_hierarchy_ : !template_);
}

void game_object::refresh_activity(bool parent_active) {
  bool now = parent_active && active_self_ && !template_;
  if (now != active_in_hierarchy_) {
    // The new state is stored before the hooks run, so a hook that asks whether its object is
    // active gets the new answer.
    active_in_hierarchy_ = now;
    // Copy: hooks may add components to this object.
    for (std::size_t i = 0; i < components_.size(); ++i) services_->component_activity(*components_[i], now);
  }
  // Passes the member rather than the local value, because a hook above may have called set_active
  // on this object again.
  for (std::size_t i = 0; i < children_.size(); ++i) children_[i]->refresh_activity(active_in_hierarchy_);
}

bool game_object::is_template() const {
  const game_object* root = this;
  while (root->parent_) root = root->parent_;
  return root->template_;
}

std::string game_object::path() const {
  std::string p = name_;
  for (const game_object* o = parent_; o; o = o->parent_) p = o->name_ + "/" + p;
  const game_object* root = this;
  while (root->parent_) root = root->parent_;
  return root->template_ ? "template:" + p : p;
}

game_object* game_object::find_child(std::string_view path) const {
  const game_object* cur = this;
  while (!path.empty()) {
    auto slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    // For "a//../b" the parts are "a", an empty one that is skipped, ".." back to the start, then
    // "b". An empty path yields this object, and climbing above the root yields null.
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      cur = cur->parent_;
      if (!cur) return nullptr;
      continue;
    }
    const game_object* next = nullptr;
    for (auto* ch : cur->children_)
      if (ch->name_ == part) {
        next = ch;
        break;
      }
    if (!next) return nullptr;
    cur = next;
  }
  return const_cast<game_object*>(cur);
}

component* game_object::add_component(std::string_view type_name) {
  auto c = services_->registry().create(type_name);
  return c ? &attach(std::move(c)) : nullptr;
}

component* game_object::get_component(std::string_view type_name) const {
  for (auto& c : components_)
    if (!c->destroy_pending_ && c->type_name() == type_name) return c.get();
  return nullptr;
}

component& game_object::attach(std::unique_ptr<component> c) {
  component& ref = *c;
  ref.object_ = this;
  components_.push_back(std::move(c));
  // The object pointer and the list entry must be in place first, since services and hooks may use
  // both.
  services_->component_attached(ref);
  if (active_in_hierarchy_) services_->component_activity(ref, true);
  return ref;
}

}  // namespace engine
