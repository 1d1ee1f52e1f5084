// Fuzzes the input-actions asset reader (the JSON form of an action asset).
#include <cstddef>
#include <cstdint>
#include <string_view>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "game/player/BasicControls.h"
#include "platform/input/input_actions.h"

// scripts/fuzz seeds the corpus with the asset the game ships: with SANDBOX_FUZZ_SEED_DIR set, the
// target writes it there and ends.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (const char* dir = std::getenv("SANDBOX_FUZZ_SEED_DIR")) {
    std::ofstream(std::filesystem::path(dir) / "basic_controls.json") << game::BasicControls::asset_json();
    std::exit(0);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  try {
    auto a = engine::input_action_asset::from_json(std::string_view(reinterpret_cast<const char*>(data), size));
    if (a) (void)a->action_maps().size();
  } catch (const engine::input_asset_error&) {
  }
  return 0;
}
