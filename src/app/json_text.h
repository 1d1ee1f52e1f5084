#pragma once
// Compact JSON text for trace details: floats that came from single-precision fields print in their
// shortest form (0.3, not 0.30000001192092896).
#include <string>

#include <nlohmann/json.hpp>

namespace app {
std::string compact_json(const nlohmann::json& v);
}
