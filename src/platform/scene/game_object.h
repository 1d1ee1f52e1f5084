#pragma once
// A scene object: name, tag, layer, activity, a transform, children and components.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/component.h"
#include "platform/scene/ref.h"
#include "platform/scene/transform.h"

namespace engine {

class world;
class world_services;

class game_object {
 public:
  /// Made by the world only: `services` and `w` are the same world, as the scene and as the game see it.
  game_object(world_services& services, engine::world& w, std::string name);
  ~game_object();
  game_object(const game_object&) = delete;
  game_object& operator=(const game_object&) = delete;

  const std::string& name() const { return name_; }
  void set_name(std::string n);
  const std::string& tag() const { return tag_; }
  void set_tag(std::string t);
  bool compare_tag(std::string_view t) const { return tag_ == t; }
  int layer() const { return layer_; }
  void set_layer(int layer);

  bool active_self() const { return active_self_; }
  /// Own flag and every ancestor's, and part of the scene (templates never are).
  bool active_in_hierarchy() const { return active_in_hierarchy_; }
  /// Activates or deactivates; hooks (awake, on_enable, on_disable) run inside this call.
  void set_active(bool on);

  engine::transform& transform() { return transform_; }
  const engine::transform& transform() const { return transform_; }
  engine::world& world() const { return *world_; }
  /// The same world as the scene and the engine's subsystems see it.
  world_services& services() const { return *services_; }
  game_object* parent() const { return parent_; }
  const std::vector<game_object*>& children() const { return children_; }
  /// Path from the scene root, names joined by '/'. Templates start with "template:".
  std::string path() const;
  /// Descendant by slash-separated relative path, inactive ones included.
  game_object* find_child(std::string_view path) const;
  /// Part of a template tree (outside the scene).
  bool is_template() const;
  bool destroy_pending() const { return destroy_pending_; }

  const std::vector<std::unique_ptr<component>>& components() const { return components_; }
  template <class T>
  T* get_component() const {
    for (auto& c : components_)
      if (!c->destroy_pending_)
        if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> get_components() const {
    std::vector<T*> out;
    for (auto& c : components_)
      if (!c->destroy_pending_)
        if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
  }
  /// This object first, then descendants depth first; inactive ones only when asked.
  template <class T>
  T* get_component_in_children(bool include_inactive = false) const {
    if (!include_inactive && !active_in_hierarchy_) return nullptr;
    if (auto* t = get_component<T>()) return t;
    for (auto* ch : children_)
      if (auto* t = ch->get_component_in_children<T>(include_inactive)) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> get_components_in_children(bool include_inactive = false) const {
    std::vector<T*> out;
    collect_in_children<T>(out, include_inactive);
    return out;
  }
  /// This object first, then its ancestors.
  template <class T>
  T* get_component_in_parent() const {
    for (const game_object* o = this; o; o = o->parent_)
      if (auto* t = o->get_component<T>()) return t;
    return nullptr;
  }
  /// First component whose registered type name is `type_name`.
  component* get_component(std::string_view type_name) const;

  /// Adds a component; awake and on_enable run at once when the object is active.
  template <class T, class... Args>
  T& add_component(Args&&... args) {
    auto c = make_component<T>(std::forward<Args>(args)...);
    T& ref = *c;
    attach(std::move(c));
    return ref;
  }
  /// Adds a component made from the registration named `type_name` (so it answers to that name),
  /// or returns null, adding nothing, when there is no such registration.
  component* add_component(std::string_view type_name);
  component& attach(std::unique_ptr<component> c);

  const std::shared_ptr<life_token>& life() const { return life_; }

 private:
  friend class world;
  friend class engine::transform;
  template <class T>
  void collect_in_children(std::vector<T*>& out, bool include_inactive) const {
    if (!include_inactive && !active_in_hierarchy_) return;
    for (auto& c : components_)
      if (!c->destroy_pending_)
        if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    for (auto* ch : children_) ch->collect_in_children<T>(out, include_inactive);
  }
  void refresh_activity(bool parent_active);

  world_services* services_;
  engine::world* world_;
  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool active_self_ = true;
  bool active_in_hierarchy_ = false;
  bool template_ = false;
  bool destroy_pending_ = false;
  bool persistent_ = false;  // kept across scene changes
  std::size_t store_index_ = 0;
  game_object* parent_ = nullptr;
  std::vector<game_object*> children_;  // owned by the world
  std::vector<std::unique_ptr<component>> components_;
  engine::transform transform_;
  std::shared_ptr<life_token> life_;
};

template <class T>
T* component::get_component() const {
  return object_->get_component<T>();
}

}  // namespace engine
