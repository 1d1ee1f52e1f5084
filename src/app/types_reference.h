#pragma once
// `sandbox types`: the reference of every component type a level can name, with its fields, what
// each holds and its default, printed from the registry's own declarations (docs/components.md is
// this output).
#include <ostream>
#include <string>
#include <vector>

namespace engine {
class component_registry;
}

namespace app {

/// Writes the reference of `names` (every component type when empty) as Markdown. Returns false,
/// writing nothing, when a name is not a registered type; `unknown` then holds it.
bool write_types_reference(const engine::component_registry& reg, const std::vector<std::string>& names,
                           std::ostream& out, std::string& unknown);

}  // namespace app
