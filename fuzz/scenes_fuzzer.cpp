// Fuzzes the scene table reader: the input is written as scenes.json in a folder holding one level.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "game/register_game.h"
#include "platform/flow/flow_services.h"
#include "platform/runtime/world.h"

// Writes each input over the same scenes.json and has a new scene_manager load it; when that
// succeeds, every scene name is looked up, and so is the scene of game1.json. The folder and the
// world are static, so they are built on the first call and shared by the inputs after it.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const auto dir = [] {
    // The process id keeps fuzzers that run side by side out of each other's folder.
    auto d = std::filesystem::temp_directory_path() / ("sandbox_scenes_fuzz_" + std::to_string(::getpid()));
    std::filesystem::create_directories(d);
    std::ofstream(d / "level_menu.json") << "{\"objects\": [{\"name\": \"menu\"}]}";
    std::ofstream(d / "game1.json") << "{\"objects\": [{\"name\": \"game\"}]}";
    return d;
  }();
  static engine::world w(game::full_registry());
  w.set_log_sink([](engine::log_level, std::string_view) {});
  const auto file = dir / "scenes.json";
  {
    // Truncating drops the tail of a longer earlier input, and the end of this block closes the
    // stream, so the bytes are in the file before load_table reads it.
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  engine::scene_manager scenes(w);
  if (scenes.load_table(file)) {
    for (auto& n : scenes.scene_names()) (void)scenes.has_scene(n);
    (void)scenes.scene_for_file(dir / "game1.json");
  }
  return 0;
}
