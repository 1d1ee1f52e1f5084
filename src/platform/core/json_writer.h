#pragma once
// The one writer of JSON text the program prints: the trace's lines, --watch values, the defaults
// sandbox types shows. Compact (no spaces), strings escaped the same everywhere.
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace engine {

/// Appends the JSON encoding of a string (quotes included) to `out`.
void append_json_string(std::string& out, std::string_view s);
/// Appends a number of the trace's own fields; null when not finite.
void append_json_number(std::string& out, double v);
/// Appends a document compactly. Numbers that are exactly a single-precision value (they came from
/// a float field) print in the float's shortest form (0.3, not 0.30000001192092896); others in the
/// double's shortest form; non-finite ones as null.
void append_json(std::string& out, const nlohmann::json& v);
std::string compact_json(const nlohmann::json& v);

}  // namespace engine
