// The level loader's entry points: one level_loader reads, gathers, builds, resolves and checks a
// level (see level_loader.h for its parts), then commits it to the world or leaves the world as it was.
#include "platform/level/loader.h"

#include "platform/core/files.h"
#include "platform/level/level_loader.h"

namespace engine {

// Joins the parts that are set, in the order object, component.field, message, and leaves out
// empty ones with their separators. Object "objects/a" with field "tag" and no component gives
// "f.json: objects/a tag: message"; a fault of the file itself gives "f.json: message".
std::string level_fault::text() const {
  std::string where = object;
  auto add = [&](const std::string& part) { where += (where.empty() ? "" : " ") + part; };
  if (!component.empty()) add(component + (field.empty() ? "" : "." + field));
  else if (!field.empty()) add(field);
  return file + ": " + (where.empty() ? "" : where + ": ") + message;
}

std::string level_fault::located_text() const {
  std::string t = text();
  if (line > 0) t.insert(file.size(), ":" + std::to_string(line) + ":" + std::to_string(column));
  return t + (code.empty() ? "" : " [" + code + "]");
}

namespace {

namespace fs = std::filesystem;
using level_detail::level_loader;

load_result load_file(world& w, const component_registry& reg, const fs::path& file, const fs::path& root,
                      bool apply) {
  level_loader loader(w, reg);
  loader.set_root(root);
  auto read = read_regular_file(file, max_level_file_size);
  if (!read.ok()) {
    // A failed read still goes on to finish(), so the caller gets its load_result the same way as
    // for a level that was read.
    loader.read_missing_top(file.generic_string(), read.error);
  } else {
    loader.read_top(read.text, file.generic_string(), file.parent_path(), &file);
  }
  return loader.finish(apply);
}

}  // namespace

load_result load_level(world& w, const std::filesystem::path& file, const std::filesystem::path& root) {
  return load_file(w, w.registry(), file, root, true);
}

load_result load_level_text(world& w, const std::string& json_text, const std::string& name,
                            const std::filesystem::path& base_dir) {
  level_loader loader(w, w.registry());
  // The null last argument is where load_file passes the path of the file; JSON text has none.
  loader.read_top(json_text, name, base_dir, nullptr);
  return loader.finish(true);
}

load_result check_level(const component_registry& reg, const std::filesystem::path& file,
                        const std::filesystem::path& root) {
  // The level is built in a world of its own that dies with this call, and finish(false) discards
  // what was built even when there is no fault.
  world scratch(reg);
  // An empty sink drops the scratch world's log messages; the caller learns the outcome from the
  // returned faults.
  scratch.set_log_sink([](log_level, std::string_view) {});
  return load_file(scratch, reg, file, root, false);
}

load_result check_level_text(const component_registry& reg, const std::string& json_text, const std::string& name,
                             const std::filesystem::path& base_dir) {
  world scratch(reg);
  scratch.set_log_sink([](log_level, std::string_view) {});
  level_loader loader(scratch, reg);
  loader.read_top(json_text, name, base_dir, nullptr);
  return loader.finish(false);
}

}  // namespace engine

