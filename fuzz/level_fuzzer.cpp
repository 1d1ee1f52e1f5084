// Fuzzes the level loader and validator: the input is a level's text, opened as if it lay in
// levels/, so its includes reach the real part files and templates of the default level set.
#include <cstddef>
#include <cstdint>
#include <string>

#include "game/register_game.h"
#include "platform/level/loader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const auto& reg = game::full_registry();
  const std::string text(reinterpret_cast<const char*>(data), size);
  auto r = engine::check_level_text(reg, text, "fuzz.json", SANDBOX_SOURCE_DIR "/levels");
  for (auto& f : r.faults) (void)f.text();
  return 0;
}
