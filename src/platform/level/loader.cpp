#include "platform/level/loader.h"

#include "platform/runtime/world.h"

namespace engine {

std::string level_fault::text() const {
  std::string s = file + ":";
  if (!object.empty()) s += " " + object;
  if (!component.empty()) s += " " + component + (field.empty() ? "" : "." + field);
  else if (!field.empty()) s += " " + field;
  return s + ": " + message;
}

load_result load_level(world&, const std::filesystem::path& file) {
  return {false, {{file.string(), "", "", "", "the level loader is not built yet"}}};
}

load_result load_level_text(world&, const std::string&, const std::string& name, const std::filesystem::path&) {
  return {false, {{name, "", "", "", "the level loader is not built yet"}}};
}

load_result check_level(const component_registry&, const std::filesystem::path& file) {
  return {false, {{file.string(), "", "", "", "the level loader is not built yet"}}};
}

}  // namespace engine
