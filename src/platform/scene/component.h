#pragma once
// Base of every behaviour. The engine calls the hooks below; see docs/runtime.md for their order.
#include <cstdint>
#include <memory>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "platform/scene/ref.h"

namespace engine {

class game_object;
class transform;
class world;
class collider;
struct collision;
class routine;
struct component_type;
class component_registry;
class world_services;

/// A started routine, used to stop it. Stays valid (and harmless) after the routine ends.
struct routine_handle {
  std::uint32_t slot = 0;
  std::uint32_t generation = 0;  // 0 = no routine
  explicit operator bool() const { return generation != 0; }
  bool operator==(const routine_handle&) const = default;
};

/// How the frame loop calls the per-step hooks of one component type: a direct (non-virtual) call
/// for each hook the type overrides, null for a hook it leaves empty. The loop lists a component
/// only in the slots it has a hook for, so empty hooks cost nothing per frame.
struct hook_table {
  void (*fixed_update)(component&);
  void (*update)(component&);
  void (*late_update)(component&);
};

class component {
 public:
  component();
  virtual ~component();
  component(const component&) = delete;
  component& operator=(const component&) = delete;

  // Hooks. They run only while the component is enabled and its object is active in hierarchy,
  // except awake, which runs the first time the object is active whatever the enabled flag says.
  virtual void awake() {}
  virtual void on_enable() {}
  virtual void start() {}
  virtual void fixed_update() {}
  virtual void update() {}
  virtual void late_update() {}
  virtual void on_disable() {}
  virtual void on_destroy() {}
  virtual void on_collision_enter(const collision&) {}
  virtual void on_trigger_enter(collider&) {}
  virtual void on_trigger_stay(collider&) {}
  virtual void on_particle_collision(game_object&) {}

  game_object& object() const { return *object_; }
  engine::transform& transform() const;
  engine::world& world() const;
  /// The same world as the scene and the engine's subsystems see it (clock, trace, log, services).
  world_services& services() const;

  bool enabled() const { return enabled_; }
  void set_enabled(bool on);
  /// Enabled and on an object that is active in hierarchy.
  bool is_active_and_enabled() const;

  /// The name of the registration that made this component ("killer_bunny", "assault57"), or
  /// "component" for an unregistered type.
  std::string_view type_name() const;
  /// The registration that made this component: bound when the component is created.
  const component_type* type() const { return type_; }
  /// The model row the registration hands its components, or null when it has none of type R.
  template <class R>
  const R* model_row() const {
    return static_cast<const R*>(model_data(typeid(R)));
  }

  /// First component of type T on this component's object.
  template <class T>
  T* get_component() const;

  /// Starts a routine: its body runs at once up to its first suspension.
  routine_handle start_routine(routine r);
  void stop_routine(routine_handle h);
  void stop_all_routines();
  /// Routines started on this component that have not ended.
  std::size_t routine_count() const { return routines_.size(); }

  const std::shared_ptr<life_token>& life() const { return life_; }
  const hook_table& hooks() const { return *hooks_; }
  void set_hooks(const hook_table& h) { hooks_ = &h; }
  /// Position in creation order; the order components run in within one slot.
  std::uint64_t sequence() const { return sequence_; }
  bool destroy_pending() const { return destroy_pending_; }

 private:
  friend class world;
  friend class world_services;
  friend class game_object;
  friend class component_registry;
  const void* model_data(const std::type_info& row_type) const;
  game_object* object_ = nullptr;
  const component_type* type_ = nullptr;
  std::shared_ptr<life_token> life_;
  const hook_table* hooks_;  // every hook called virtually unless made by make_component<T>
  std::uint64_t sequence_ = 0;
  std::uint32_t start_index_ = 0;  // its place in the world's start queue while start_queued_
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool start_queued_ = false;
  bool listed_ = false;   // enabled on an active object: on_enable ran, on_disable has not
  bool slotted_ = false;  // started and listed: in the world's slot lists (or about to be)
  bool destroy_pending_ = false;
  std::vector<routine_handle> routines_;  // live routines started on this component
};

namespace detail {
// A hook T (or a base between T and component) declares. An override T keeps private cannot be
// named here: it is called through the virtual function instead.
#define ENGINE_HOOK_CALLER(hook)                                                                    \
  template <class T>                                                                                \
  constexpr void (*hook##_caller())(component&) {                                                   \
    if constexpr (requires { &T::hook; }) {                                                         \
      if constexpr (std::is_same_v<decltype(&T::hook), void (component::*)()>) return nullptr;      \
      else return [](component& c) { static_cast<T&>(c).T::hook(); };                              \
    } else {                                                                                        \
      return [](component& c) { c.hook(); };                                                        \
    }                                                                                               \
  }
ENGINE_HOOK_CALLER(fixed_update)
ENGINE_HOOK_CALLER(update)
ENGINE_HOOK_CALLER(late_update)
#undef ENGINE_HOOK_CALLER

template <class T>
inline constexpr hook_table hooks_of{fixed_update_caller<T>(), update_caller<T>(), late_update_caller<T>()};
inline constexpr hook_table virtual_hooks{[](component& c) { c.fixed_update(); }, [](component& c) { c.update(); },
                                          [](component& c) { c.late_update(); }};
}  // namespace detail

/// Makes a component of exactly type T with its hook table. Use it (or add_component<T>) rather
/// than `new T`: a component made otherwise has every hook called virtually.
template <class T, class... Args>
std::unique_ptr<T> make_component(Args&&... args) {
  static_assert(std::is_base_of_v<component, T>);
  auto c = std::make_unique<T>(std::forward<Args>(args)...);
  c->set_hooks(detail::hooks_of<T>);
  return c;
}

}  // namespace engine

// Brings in game_object, which defines component::get_component.
#include "platform/scene/game_object.h"
