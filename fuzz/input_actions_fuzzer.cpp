// Fuzzes the input-actions asset reader (the JSON form of an action asset).
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/input/input_actions.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  try {
    auto a = engine::input_action_asset::from_json(std::string_view(reinterpret_cast<const char*>(data), size));
    if (a) (void)a->action_maps().size();
  } catch (const engine::input_asset_error&) {
  }
  return 0;
}
