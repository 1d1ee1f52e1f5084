#pragma once
// The world: every object of the running scene and its templates, the frame loop, timed routines,
// destruction, and the engine services the game reaches through its components.
#include <array>
#include <coroutine>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/random.h"
#include "platform/input/input.h"
#include "platform/scene/assets.h"
#include "platform/scene/game_object.h"
#include "platform/scene/routine.h"
#include "platform/scene/world_services.h"

namespace engine {

class component_registry;
class physics_world;
class nav_world;
class flow_services;
namespace level_detail {
class level_loader;
}
class world_driver;

class world final : public world_services {
 public:
  explicit world(const component_registry& registry, std::uint64_t seed = 1);
  ~world();
  world(const world&) = delete;
  world& operator=(const world&) = delete;

  // --- objects -------------------------------------------------------------------------------
  /// A new scene object, active, under `parent` (or at the root).
  game_object& create_object(std::string name, game_object* parent = nullptr);
  /// A new template object: kept outside the scene, never updated, copied by instantiate().
  game_object& create_template(std::string name, game_object* parent = nullptr);
  /// Copies `original` (a template or a scene object) with its components' fields; references
  /// inside the copied tree point into the copy. The copy is a scene object, named `name` when one
  /// is given (its hooks and its spawn event already see that name), else after the original.
  game_object& instantiate(const game_object& original, vec3 position, quat rotation,
                           game_object* parent = nullptr, std::string_view name = {});
  game_object& instantiate(const game_object& original);

  /// Removal at the end of this frame, or after `delay` seconds. Until then the object answers calls.
  void destroy(game_object& o, float delay = 0);
  void destroy(component& c);
  /// Keeps a root object across scene changes.
  void keep_across_scenes(game_object& o);

  /// First active object named `name`, or reached by a path "a/b/c" from the root.
  game_object* find(std::string_view name_or_path) const;
  game_object* find_with_tag(std::string_view tag) const;
  std::vector<game_object*> find_all_with_tag(std::string_view tag) const;
  /// Exact path from the root, inactive objects included; "template:name/child" for templates.
  game_object* find_path(std::string_view path) const;
  const object_list& roots() const override { return roots_; }
  const object_list& templates() const { return templates_; }
  game_object* find_template(std::string_view name) const;
  std::size_t object_count() const { return store_.size(); }

  // --- the loop -------------------------------------------------------------------------------
  /// Runs one rendered frame of `dt` seconds.
  void frame(float dt);
  input_state& input() { return input_; }
  random_source& random() { return random_; }

  /// Replaces the scene at the end of this frame: every object not kept across scenes goes, then
  /// `build` makes the new scene.
  void request_scene_change(std::function<void(world&)> build);
  bool scene_change_pending() const { return static_cast<bool>(scene_change_); }
  const std::string& scene_name() const { return scene_name_; }
  void set_scene_name(std::string n) { scene_name_ = std::move(n); }

  // --- services ---------------------------------------------------------------------------------
  // The world runs one list of modules: the physics world, the nav world, then the modules its
  // registry brings (scene flow), then those the program adds; each hook runs in that order.
  physics_world& physics() { return *physics_; }
  nav_world& nav() { return *nav_; }
  const nav_world& nav() const { return *nav_; }
  /// Scene flow, settings and platform services; every registry with the platform's components
  /// brings them (a world without them throws std::logic_error here).
  flow_services& flow() {
    if (!flow_) missing_flow();
    return *flow_;
  }
  /// Runs every module's scene_loaded() hook.
  void notify_scene_loaded();

  // --- level data -------------------------------------------------------------------------------
  const std::string& layer_name(int layer) const;
  void set_layer_name(int layer, std::string name);
  /// Layer by name, or -1.
  int layer_from_name(std::string_view name) const;
  void add_clip(audio_clip c) { clips_[c->name] = c; }
  audio_clip find_clip(std::string_view name) const;
  void add_texture(texture t) { textures_[t->name] = t; }
  texture find_texture(std::string_view name) const;

  // --- routines ---------------------------------------------------------------------------------
  routine_handle start_routine(component& owner, routine r) override;
  void stop_routine(component& owner, routine_handle h) override;
  void stop_all_routines(component& owner) override;
  std::size_t live_routine_count() const { return routine_slots_.size() - free_slots_.size(); }

 private:
  friend class game_object;
  friend class component;
  // The loader builds a level as templates and moves it into the scene; the program and tests
  // set the input source and add modules through world_driver. Game code does neither.
  friend class level_detail::level_loader;
  friend class world_driver;
  friend struct wait_seconds;
  friend struct next_frame;

  /// Moves a template tree (built by the loader) into the scene; awake and on_enable run then.
  void add_to_scene(game_object& template_root, game_object* parent = nullptr);
  /// Moves many template roots into the scene, in order, as scene roots (a level's objects).
  void add_to_scene(const std::vector<game_object*>& template_roots);
  /// Copies as a template (used by the loader for template instances before they are placed).
  game_object& copy_as_template(const game_object& original, game_object* parent = nullptr);
  /// Removes a template tree at once, without hooks or trace (the loader undoing a faulty level).
  void discard_template(game_object& template_object);
  void set_input_source(input_source* s) { input_source_ = s; }
  /// Adds a module at the end of the list; the world owns it.
  world_module& add_module(std::unique_ptr<world_module> m);
  [[noreturn]] static void missing_flow();

  // The scene's calls (world_services).
  /// Moves `o` under `new_parent` (or to the root) without touching its local pose.
  void reparent(game_object& o, game_object* new_parent) override;
  void component_enabled_changed(component& c, bool now_active) override;
  void component_attached(component& c) override;
  void component_activity(component& c, bool now_active) override;
  void schedule_wait(std::uint32_t slot, double seconds);
  /// The first active object, in depth-first order from the roots, that `match` accepts; objects
  /// marked for removal are skipped with their subtrees. The walk behind find and find*_with_tag.
  template <class Match>
  game_object* first_live(Match&& match) const;
  static constexpr double time_epsilon = 1e-6;  // frame times are sums of float steps
  struct routine_slot {
    routine::handle_type handle;
    component* owner = nullptr;
    std::uint32_t generation = 1;
    bool running = false;
    bool stop_requested = false;
  };
  struct waiting_routine {
    std::uint32_t slot, generation;
    double due_time;
    std::uint64_t due_frame;
  };
  struct delayed_destroy {
    double due;
    std::shared_ptr<life_token> target;
  };

  game_object& make_object(std::string name, game_object* parent, bool as_template);
  void sync_active_list();
  void flush_starts();
  /// Takes a component out of the start queue (it is being removed before its start ran).
  void forget_start(component& c);
  template <class F>
  void run_hook(component& c, const char* hook, F&& f);
  enum slot_index { fixed_slot, update_slot, late_slot, slot_count };
  void run_slot(slot_index slot, const char* name);
  void enter_slots(component& c);
  void leave_slots(component& c);
  void fixed_step();
  void resume_routines();
  void resume(std::uint32_t slot);
  void finish_routine(std::uint32_t slot);
  void end_of_frame();
  void destroy_now(game_object& o);
  void destroy_component_now(component& c);
  void unlink(game_object& o);
  void clear_scene();
  game_object& copy_tree(const game_object& src, game_object* parent, bool as_template,
                         std::map<const game_object*, game_object*>& objs,
                         std::map<const component*, component*>& comps);

  input_state input_;
  input_source* input_source_ = nullptr;
  random_source random_;

  std::vector<std::unique_ptr<game_object>> store_;
  object_list roots_;
  object_list templates_;
  std::uint64_t next_sequence_ = 1;

  struct listed {
    component* c;                // null once removed; compacted at the next slot boundary
    void (*call)(component&);    // the hook of this slot; null with c
    std::uint64_t sequence;
  };
  // Per slot, the started, enabled components of active objects that have a hook for it, in
  // creation order. Changes wait in pending_active_ (additions) and as holes (removals) until the
  // next slot begins.
  std::array<std::vector<listed>, slot_count> slots_;
  std::vector<listed> merge_scratch_;
  std::vector<component*> pending_active_;
  bool active_holes_ = false;
  std::vector<component*> start_queue_;

  std::vector<routine_slot> routine_slots_;
  std::vector<std::uint32_t> free_slots_;
  std::vector<waiting_routine> waiting_, waiting_swap_;

  std::vector<game_object*> destroy_queue_;
  std::vector<std::shared_ptr<life_token>> destroy_batch_;  // the queue's objects being removed; kept for its storage
  std::vector<component*> component_destroy_queue_;
  std::vector<delayed_destroy> delayed_;

  std::function<void(world&)> scene_change_;
  std::string scene_name_;

  std::vector<std::unique_ptr<world_module>> modules_;  // in hook order; freed in reverse
  physics_world* physics_ = nullptr;
  nav_world* nav_ = nullptr;
  flow_services* flow_ = nullptr;

  std::array<std::string, 32> layer_names_;
  std::map<std::string, audio_clip, std::less<>> clips_;
  std::map<std::string, texture, std::less<>> textures_;
};

}  // namespace engine
