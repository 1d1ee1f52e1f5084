#pragma once
// The JSON level loader (format: docs/levels.md). Loading is all or nothing: a level with any fault
// leaves the world as it was and returns every fault found.
#include <filesystem>
#include <string>
#include <vector>

namespace engine {

class world;
class component_registry;

struct level_fault {
  std::string file;       // as named on the command line or in an include
  std::string object;     // object path, "" when the fault is about the file itself
  std::string component;  // component type, "" when not about a component
  std::string field;      // field name (with [i] / .sub below it), "" when not about a field
  std::string message;
  /// The class of fault: a short stable id ("wrong-type", "unknown-field"; docs/levels.md).
  std::string code;
  /// JSON pointer to the value in `file` ("/objects/3/components/1/current_health"), "" for the file.
  std::string pointer;
  /// Where that value stands in `file`, 1-based; 0 when the file could not be read.
  int line = 0, column = 0;
  /// "levels/game1.json: objects/crate_3 destory_simple.current_health: expected an integer, got \"250\""
  std::string text() const;
  /// text() with the line and column after the file name and the code at the end:
  /// "levels/game1.json:12:31: objects/crate_3 ...: expected an integer, got \"250\" [wrong-type]"
  std::string located_text() const;
};

struct load_result {
  bool ok = false;
  std::vector<level_fault> faults;
};

/// A level file (or a file it includes) larger than this is refused.
inline constexpr std::size_t max_level_file_size = 64u << 20;

/// Loads `file` into the world's scene (adding to what is there), then tells the world's services
/// that a scene was loaded (navigation builds its mesh then). Includes must lie in the folder tree
/// of `root` (empty: the folder of `file`).
load_result load_level(world& w, const std::filesystem::path& file, const std::filesystem::path& root = {});
/// Loads a level given as JSON text; `name` stands for the file in messages, includes resolve
/// against `base_dir` and stay in its folder tree.
load_result load_level_text(world& w, const std::string& json_text, const std::string& name,
                            const std::filesystem::path& base_dir);
/// Validates a level without touching any world the caller has.
load_result check_level(const component_registry& reg, const std::filesystem::path& file,
                        const std::filesystem::path& root = {});
/// Validates a level given as JSON text (includes resolve against `base_dir`).
load_result check_level_text(const component_registry& reg, const std::string& json_text, const std::string& name,
                             const std::filesystem::path& base_dir);

}  // namespace engine
