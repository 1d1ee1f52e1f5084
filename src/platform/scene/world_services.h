#pragma once
// The world as the scene and the engine's subsystems see it: its clock, trace, log, level settings,
// component registry, scene roots and the services it offers (the physics world, the nav world,
// ...). The runtime's world implements it; scene, media, physics and nav reach the world only
// through this interface, so they sit below the world that drives them (docs/layers.md).
#include <cstddef>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/level_settings.h"
#include "platform/scene/component.h"
#include "platform/scene/object_list.h"
#include "platform/scene/time.h"
#include "platform/scene/trace.h"

namespace engine {

class component_registry;
class game_object;
class routine;
class transform;

/// An engine service with a share of the frame loop (physics, navigation, scene flow).
class world_module {
 public:
  virtual ~world_module() = default;
  /// After every fixed_update of a fixed step.
  virtual void fixed_step(float /*dt*/) {}
  /// After the frame's update, before routines resume.
  virtual void frame_step(float /*dt*/) {}
  /// Last thing of every frame, after destruction.
  virtual void end_of_frame() {}
  /// A scene change is about to remove the scene's objects (they are all still there).
  virtual void scene_leaving() {}
  /// The scene's objects were removed for a scene change.
  virtual void scene_cleared() {}
  /// A level was loaded into the scene (the loader calls world::notify_scene_loaded()).
  virtual void scene_loaded() {}
};

enum class log_level { info, warning, error };

namespace detail {
std::size_t next_service_key();
/// A small number for each service interface, the same in every file of the program.
template <class S>
std::size_t service_key() {
  static const std::size_t key = next_service_key();
  return key;
}
}  // namespace detail

class world_services {
 public:
  world_services(const world_services&) = delete;
  world_services& operator=(const world_services&) = delete;

  time_state& time() { return time_; }
  const time_state& time() const { return time_; }
  engine::trace& trace() { return trace_; }
  /// Settings of the loaded level; the loader fills them.
  level_settings& settings() { return settings_; }
  const level_settings& settings() const { return settings_; }
  const component_registry& registry() const { return *registry_; }
  /// The scene's root objects, in order.
  virtual const object_list& roots() const = 0;

  /// Writes to the log sink (stderr in the program) and the trace.
  void log(log_level level, std::string_view message, const game_object* about = nullptr);
  void set_log_sink(std::function<void(log_level, std::string_view)> sink) { log_sink_ = std::move(sink); }
  /// Reports an exception thrown by a hook or routine step: once per place and message.
  void report_exception(const component& c, std::string_view where, std::string_view what);

  /// The service this world offers under interface S (physics_world, nav_world, the particle
  /// simulation, ...), or null when it offers none.
  template <class S>
  S* service() const {
    const std::size_t k = detail::service_key<S>();
    return k < services_.size() ? static_cast<S*>(services_[k]) : nullptr;
  }

 protected:
  explicit world_services(const component_registry& registry) : registry_(&registry) {}
  ~world_services() = default;
  /// Offers `s` under interface S (replacing any earlier one).
  template <class S>
  void offer(S& s) {
    offer(detail::service_key<S>(), &s);
  }
  void offer(std::size_t key, void* service);
  void drop_log_sink() { log_sink_ = nullptr; }

  time_state time_;
  engine::trace trace_;
  level_settings settings_;

 private:
  // The scene's own calls into the world that holds it: attaching, activating and enabling
  // components, moving objects in the tree, and routines. Game code never makes them.
  friend class game_object;
  friend class component;
  friend class engine::transform;
  virtual void component_attached(component& c) = 0;
  virtual void component_activity(component& c, bool now_active) = 0;
  virtual void component_enabled_changed(component& c, bool now_active) = 0;
  virtual void reparent(game_object& o, game_object* new_parent) = 0;
  virtual routine_handle start_routine(component& owner, routine r) = 0;
  virtual void stop_routine(component& owner, routine_handle h) = 0;
  virtual void stop_all_routines(component& owner) = 0;

  const component_registry* registry_;
  std::vector<void*> services_;  // by service key
  std::function<void(log_level, std::string_view)> log_sink_;
  std::set<std::string> reported_;
};

}  // namespace engine
