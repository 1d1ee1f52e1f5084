#pragma once
// The scene manager: scene names mapped to level files (levels/scenes.json) or to builders made in
// code; loading now (the scene is replaced at the end of the frame) or asynchronously (the level is
// read and checked over several frames, with real progress, and replaces the scene once done); the
// active scene's name; a scene-loaded notification; objects kept across scene changes.
//
// scenes.json: { "scenes": { "Level_Menu": "level_menu.json", ... } }, files relative to it.
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/ref.h"

namespace engine {

class world;
class game_object;
class component;

/// An asynchronous load as its caller watches it.
class scene_load {
 public:
  const std::string& scene() const { return scene_; }
  /// From 0 to 1 as the level is read and checked; 1 once done.
  float progress() const { return progress_; }
  /// The level is ready and replaces the scene at the end of this frame; or the load failed.
  bool done() const { return done_; }
  bool failed() const { return failed_; }

 private:
  friend class scene_manager;
  std::string scene_;
  float progress_ = 0;
  bool done_ = false;
  bool failed_ = false;
  // work still to do
  std::deque<std::filesystem::path> to_read_;
  std::set<std::filesystem::path> seen_;
  std::size_t files_read_ = 0;
  bool builder_step_done_ = false;
};

class scene_manager {
 public:
  using builder = std::function<void(world&)>;
  explicit scene_manager(world& w);
  ~scene_manager();

  // --- the scene table ----------------------------------------------------------------------
  /// Reads a scene table (replacing entries of the same names); faults are logged. False when the
  /// table could not be used at all.
  bool load_table(const std::filesystem::path& file);
  /// Looks for scenes.json in the level file's folder and reads it when there.
  bool load_table_near(const std::filesystem::path& level_file);
  void add_scene(std::string name, std::filesystem::path level_file);
  /// A scene built in code (tests, generated scenes).
  void add_scene(std::string name, builder build);
  bool has_scene(std::string_view name) const;
  /// Known scene names, sorted.
  std::vector<std::string> scene_names() const;
  /// The name a level file is known by in the table: the first the table gives it, in the
  /// table's own order (scenes.json may name one level several times).
  std::optional<std::string> scene_for_file(const std::filesystem::path& level_file) const;

  // --- loading --------------------------------------------------------------------------------
  /// The active scene's name ("" before any scene).
  const std::string& active_scene() const;
  /// Replaces the scene with `name` at the end of this frame. An unknown name, or a level that
  /// does not load, is reported and the current scene goes on (false).
  bool load(std::string_view name);
  /// Starts loading `name` over the next frames; the returned state shows progress. An unknown
  /// name is reported and the state is done and failed at once.
  std::shared_ptr<const scene_load> load_async(std::string_view name);
  /// The first scene of a run, loaded now: the level file (its scene table is read from its
  /// folder when present) under its name in the table, or its file stem.
  bool open_first(const std::filesystem::path& level_file, const std::filesystem::path& root = {});
  /// The level set's folder tree that every level's includes stay in: the root open_first was
  /// given, else the folder of the first level.
  const std::filesystem::path& root() const { return root_; }

  // --- notification and persistence ---------------------------------------------------------
  /// Calls `fn` each time a scene has finished loading, until `owner` is destroyed (nullptr: until
  /// unsubscribed). Returns an id for unsubscribe().
  std::uint64_t subscribe(const component* owner, std::function<void()> fn);
  void unsubscribe(std::uint64_t id);
  /// Keeps a root object (or the object moved to the root) across scene changes.
  void keep_across_scenes(game_object& o);

  // --- hooks of the flow module ---------------------------------------------------------------
  void frame_step();
  void scene_loaded();

 private:
  struct entry {
    std::filesystem::path file;  // empty for builders
    builder build;
  };
  struct subscription {
    std::uint64_t id;
    bool owned;
    std::weak_ptr<life_token> owner;
    std::function<void()> fn;
  };
  const entry* find(std::string_view name) const;
  void report_unknown(std::string_view name) const;
  /// Builds the scene `name` into the (cleared) world.
  void activate(const std::string& name, const entry& e, const char* mode);
  void step(scene_load& op);

  world& world_;
  std::filesystem::path root_;
  std::map<std::string, entry, std::less<>> scenes_;
  std::vector<std::string> order_;  // scene names in the order they were added
  std::vector<std::shared_ptr<scene_load>> loading_;
  std::vector<subscription> subscribers_;
  std::uint64_t next_id_ = 1;
  bool notified_ = false;  // the loader told the world a scene was loaded during activate()
};

}  // namespace engine
