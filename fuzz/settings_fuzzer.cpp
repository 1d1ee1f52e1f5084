// Fuzzes the settings reader: the input is written as a settings file, opened, changed and saved.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/flow/persistent_settings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const auto dir = [] {
    // Memory-backed when there is one: every input saves, and a save syncs the file to its disk.
    std::filesystem::path base = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
    auto d = base / ("sandbox_settings_fuzz_" + std::to_string(::getpid()));
    std::filesystem::create_directories(d);
    return d;
  }();
  const auto file = dir / "settings.json";
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  engine::persistent_settings s([](std::string_view) {});
  s.open(file);
  (void)s.get_string("LevelName");
  (void)s.get_int("QVD_Mus");
  s.set_int("QVD_Mus", 1);  // saves: every kept value is written back
  engine::persistent_settings again([](std::string_view) {});
  again.open(file);
  std::error_code ec;
  std::filesystem::remove(file, ec);
  auto broken = file;
  broken += ".broken";
  std::filesystem::remove(broken, ec);
  return 0;
}
