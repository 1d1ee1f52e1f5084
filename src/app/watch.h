#pragma once
// --watch PATH#type.field: one `watch` trace event per named field per frame with its value, read
// through the registry's field declarations (numbers, strings, bools, vectors as arrays, references
// as object paths). `PATH#transform.position` (and rotation, local_position, local_rotation, scale,
// active, active_in_hierarchy, tag, layer, name) reads the object itself; `PATH#type.enabled` any
// component's enabled flag; a mesh_renderer's `materials` and `textures` read its live materials.
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {
class world;
class component;
class game_object;
}  // namespace engine

namespace app {

/// A watch that names nothing the loaded level has, or is written wrongly.
class watch_error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct watch_path {
  std::string text;       // as written
  std::string path;       // object path, no leading '@'
  std::string type;       // registered component type, or "transform"
  std::string field;      // field name
  std::vector<std::string> sub;  // keys below the field (".motor.force")
};

/// Splits "PATH#type.field[.sub...]"; throws watch_error when a part is missing.
watch_path parse_watch(const std::string& text);

class watcher {
 public:
  /// Checks every path's type and field, and the component on the object where the object is
  /// already there (inactive ones included); throws watch_error naming the first that does not
  /// resolve. An object not in the first scene is left for later scenes and noted in notes().
  watcher(engine::world& w, std::vector<watch_path> paths);
  /// Emits one watch event per path. An object or component gone since the start reads null.
  void emit();
  /// The current value of path `i` (null when its object or component is gone).
  nlohmann::json value(std::size_t i) const;
  std::size_t size() const { return paths_.size(); }
  /// Watches whose object is not there yet, in words.
  const std::vector<std::string>& notes() const { return notes_; }
  /// Watches whose object no frame of the run had (emit() looks every frame), in words.
  std::vector<std::string> never_found();

 private:
  engine::game_object* find(const watch_path& s) const;
  /// Adds the paths of the scene's objects to known_paths_ (for nearest-name hints).
  void remember_paths();
  engine::world& w_;
  std::vector<watch_path> paths_;
  std::vector<std::string> labels_;  // "type.field[.sub]"
  std::vector<std::string> notes_;
  std::vector<bool> found_;  // per path: its object was there in some frame
  std::vector<std::string> known_paths_;
};

}  // namespace app
