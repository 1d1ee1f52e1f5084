#pragma once
// The one writer of JSON text the program prints: the trace's lines, --watch values, the defaults
// sandbox types shows. Compact (no spaces), strings escaped the same everywhere.
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace engine {

/// Appends the JSON encoding of a string (quotes included) to `out`.
void append_json_string(std::string& out, std::string_view s);
/// Appends a number in its shortest round-trip form: a value that is exactly a single-precision one
/// (it came from a float field) as the float's shortest text (1.1, not 1.10000002 or
/// 1.100000023841858), any other as the double's shortest text; null when not finite. The trace and
/// --watch write the same value the same way.
void append_json_number(std::string& out, double v);
/// Appends a document compactly, numbers as append_json_number writes them.
void append_json(std::string& out, const nlohmann::json& v);
std::string compact_json(const nlohmann::json& v);

}  // namespace engine
