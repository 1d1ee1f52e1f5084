#pragma once
// Base of every behaviour. The engine calls the hooks below; see docs/runtime.md for their order.
#include <cstdint>
#include <memory>
#include <string_view>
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

/// A started routine, used to stop it. Stays valid (and harmless) after the routine ends.
struct routine_handle {
  std::uint32_t slot = 0;
  std::uint32_t generation = 0;  // 0 = no routine
  explicit operator bool() const { return generation != 0; }
  bool operator==(const routine_handle&) const = default;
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

  bool enabled() const { return enabled_; }
  void set_enabled(bool on);
  /// Enabled and on an object that is active in hierarchy.
  bool is_active_and_enabled() const;

  /// The registered type name ("killer_bunny"), or "component" for an unregistered type.
  std::string_view type_name() const;
  const component_type* type() const { return type_; }

  /// First component of type T on this component's object.
  template <class T>
  T* get_component() const;

  /// Starts a routine: its body runs at once up to its first suspension.
  routine_handle start_routine(routine r);
  void stop_routine(routine_handle h);
  void stop_all_routines();

  const std::shared_ptr<life_token>& life() const { return life_; }
  /// Position in creation order; the order components run in within one slot.
  std::uint64_t sequence() const { return sequence_; }
  bool destroy_pending() const { return destroy_pending_; }

 private:
  friend class world;
  friend class game_object;
  game_object* object_ = nullptr;
  const component_type* type_ = nullptr;
  std::shared_ptr<life_token> life_;
  std::uint64_t sequence_ = 0;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool start_queued_ = false;
  bool listed_ = false;  // in the world's active list
  bool destroy_pending_ = false;
  std::vector<routine_handle> routines_;  // live routines started on this component
};

}  // namespace engine

// Brings in game_object, which defines component::get_component.
#include "platform/scene/game_object.h"
