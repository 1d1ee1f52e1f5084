#pragma once
// Persistent settings: typed string / integer / float values by key, kept in a JSON file
// ({"LevelName": "Game-1", "QVD_Mus": 1}). A fresh store lives in memory only; the program opens
// the user's file (or the one named by --settings). Every change is saved at once, through a
// temporary file renamed into place, so a crash mid-write leaves the old file whole. A missing
// file reads as empty; a broken one (not JSON, a key twice, not an object) is reported once, kept
// aside as FILE.broken and read as empty; one that cannot be read (no permission) is left alone and
// settings stay in memory. Values are written back exactly as read until the game sets them, and
// values of kinds the game does not read are kept. Opening removes FILE.tmp-PID files of processes
// that no longer run (a save cut short).
#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace engine {

class persistent_settings {
 public:
  using value = std::variant<std::string, int, float>;
  /// Receives warnings (a broken file, a failed save).
  using reporter = std::function<void(std::string_view message)>;

  explicit persistent_settings(reporter report = {}) : report_(std::move(report)) {}

  /// $XDG_CONFIG_HOME/sandbox/settings.json, else ~/.config/sandbox/settings.json; nullopt when
  /// neither variable is set.
  static std::optional<std::filesystem::path> default_file();

  /// Reads `file` (replacing what is held) and saves later changes to it.
  void open(const std::filesystem::path& file);
  /// Stops saving; the values stay in memory.
  void close() { file_.clear(); }
  const std::filesystem::path& file() const { return file_; }

  bool has(std::string_view key) const { return values_.count(std::string(key)) != 0; }
  /// The value when the key holds one of that type, else `fallback`.
  std::string get_string(std::string_view key, std::string fallback = {}) const;
  int get_int(std::string_view key, int fallback = 0) const;
  float get_float(std::string_view key, float fallback = 0) const;
  const std::map<std::string, value>& values() const { return values_; }

  void set_string(std::string_view key, std::string v) { set(key, std::move(v)); }
  void set_int(std::string_view key, int v) { set(key, v); }
  void set_float(std::string_view key, float v) { set(key, v); }
  void remove(std::string_view key);
  void clear();

  /// Writes the file now; false (and a warning) when it cannot.
  bool save();

  /// Test seam: the writer writes in chunks of `chunk` bytes and calls `after_chunk(bytes written)`
  /// after each one (a test ends the process there to act out a crash mid-write).
  struct write_probe {
    std::size_t chunk = 1 << 16;
    std::function<void(std::size_t)> after_chunk;
  };
  void set_write_probe(write_probe p) { probe_ = std::move(p); }

 private:
  void set(std::string_view key, value v);
  void remove_stale_temporaries(const std::filesystem::path& file) const;
  void warn(const std::string& message) const {
    if (report_) report_(message);
  }
  reporter report_;
  std::filesystem::path file_;
  std::map<std::string, value> values_;
  std::map<std::string, std::string> kept_;  // JSON text as read, for keys the game has not set since
  write_probe probe_;
};

}  // namespace engine
