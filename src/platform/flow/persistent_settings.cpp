/*
 * Keeps settings in memory and mirrors them to a JSON file. open fills two maps: values_ holds
 * what the getters can return, kept_ the text of each entry as read, which save writes back until
 * set, remove or clear drops it. A change rewrites the whole file through a temporary one that is
 * renamed into place. An empty file_ means memory only, and save then succeeds without touching
 * the disk.
 */
#include "platform/flow/persistent_settings.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>
#include <system_error>

#include <nlohmann/json.hpp>

#include "platform/core/files.h"
#include "platform/core/json_read.h"

namespace engine {

namespace {

constexpr std::size_t max_file_size = 1 << 20;  // a settings file is a few lines; more is not ours
// A file nested deeper than this fails in read_json and is moved aside as broken.
constexpr std::size_t max_settings_depth = 64;

// Loops because write may take fewer bytes than asked. A probe chunk of 0 means no splitting; with
// 10 bytes and a chunk of 4, after_chunk sees 4, 8 and 10 when each write is complete. On failure
// error is set and fd stays open for the caller to close.
bool write_all(int fd, const std::string& data, const persistent_settings::write_probe& probe, std::string& error) {
  std::size_t done = 0;
  const std::size_t chunk = probe.chunk ? probe.chunk : data.size();
  while (done < data.size()) {
    std::size_t n = std::min(chunk, data.size() - done);
    ssize_t w = ::write(fd, data.data() + done, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      error = errno_text(errno);
      return false;
    }
    done += static_cast<std::size_t>(w);
    if (probe.after_chunk) probe.after_chunk(done);
  }
  return true;
}

}  // namespace

// A relative XDG_CONFIG_HOME is passed over in favour of HOME.
std::optional<std::filesystem::path> persistent_settings::default_file() {
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg && xdg[0] == '/')
    return std::filesystem::path(xdg) / "sandbox" / "settings.json";
  if (const char* home = std::getenv("HOME"); home && *home)
    return std::filesystem::path(home) / ".config" / "sandbox" / "settings.json";
  return std::nullopt;
}

void persistent_settings::remove_stale_temporaries(const std::filesystem::path& file) const {
  // FILE.tmp-PID of a process that no longer runs: a save it never finished.
  const std::string prefix = file.filename().string() + ".tmp-";
  const auto dir = file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
  std::error_code ec;
  std::filesystem::directory_iterator it(dir, ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) continue;
    const std::string digits = name.substr(prefix.size());
    // Nine digits at most keep the number within a 32-bit pid_t (999999999 is below 2147483647).
    // Names with any other ending are left alone.
    if (digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos) continue;
    const pid_t pid = static_cast<pid_t>(std::stol(digits));
    // Signal 0 delivers nothing and only tests whether the process exists; EPERM means it exists
    // but belongs to another user. The pid > 0 tests matter because kill(0, ...) addresses the
    // caller's own process group.
    if (pid == ::getpid() || (pid > 0 && ::kill(pid, 0) == 0) || (pid > 0 && errno == EPERM)) continue;  // still running
    std::error_code rm;
    if (it->is_regular_file(rm) && std::filesystem::remove(it->path(), rm))
      warn("settings: removed " + it->path().string() + ", left by an interrupted save");
  }
}

// Both maps are emptied first, so nothing from a previously opened file carries over. When the
// file is missing, file_ stays set and the first change creates it.
void persistent_settings::open(const std::filesystem::path& file) {
  file_ = file;
  values_.clear();
  kept_.clear();
  remove_stale_temporaries(file);
  auto read = read_regular_file(file, max_file_size);
  if (read.error_number == ENOENT) return;  // a missing file is an empty one
  // An error text starting with "larger than" passes on and is handled below like a broken file,
  // so this test depends on the wording read_regular_file uses.
  if (!read.ok() && read.error.rfind("larger than", 0) != 0) {
    // Unreadable (no permission, not a regular file, an I/O error): not ours to replace.
    warn("settings file " + file.string() + ": " + read.error + "; it is left as it is and settings stay in memory");
    // With file_ empty, later changes no longer reach save's writing part, which would replace the
    // unreadable file.
    file_.clear();
    return;
  }
  std::string problem = read.error;
  nlohmann::json doc;
  if (problem.empty()) {
    auto parsed = read_json(read.text, max_settings_depth);
    if (!parsed.ok()) problem = parsed.error;
    else if (!parsed.doc.is_object()) problem = "not a JSON object of keys and values";
    else doc = std::move(parsed.doc);
  }
  if (!problem.empty()) {
    // file_ keeps the original name, so the next change writes a fresh file there beside the
    // .broken one.
    auto aside = file;
    aside += ".broken";
    std::error_code ec;
    std::filesystem::rename(file, aside, ec);
    warn("settings file " + file.string() + " is broken (" + problem + "); " +
         (ec ? "it could not be moved aside (" + ec.message() + ")" : "kept as " + aside.string()) +
         "; starting with empty settings");
    return;
  }

  std::string skipped;
  for (auto& [k, v] : doc.items()) {
    // Every value is written back as it was read until the game sets it: a float read and saved
    // again, or an integer beyond 32 bits, must not change in the file.
    kept_[k] = v.dump();
    // The parser stores non-negative integers as unsigned and negative ones as signed, hence two
    // integer branches: -5 takes the first, 7 the second. 3000000000 exceeds the int range, so it
    // is listed as skipped and lives on in kept_ alone.
    if (v.is_string()) values_[k] = v.get<std::string>();
    else if (v.is_number_integer() && !v.is_number_unsigned() && v.get<std::int64_t>() >= std::numeric_limits<int>::min() &&
             v.get<std::int64_t>() <= std::numeric_limits<int>::max())
      values_[k] = v.get<int>();
    else if (v.is_number_unsigned() && v.get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<int>::max()))
      values_[k] = v.get<int>();
    else if (v.is_number_float() && std::isfinite(v.get<double>()) &&
             std::fabs(v.get<double>()) <= std::numeric_limits<float>::max())
      values_[k] = v.get<float>();
    else skipped += (skipped.empty() ? "\"" : ", \"") + k + "\"";
  }
  if (!skipped.empty())
    warn("settings file " + file.string() + ": " + skipped +
         " kept as written but not read (values read are strings, 32-bit integers and numbers)");
}

std::string persistent_settings::get_string(std::string_view key, std::string fallback) const {
  auto it = values_.find(std::string(key));
  if (it == values_.end()) return fallback;
  if (auto* s = std::get_if<std::string>(&it->second)) return *s;
  return fallback;
}

// The getters do not convert between types: a value held as a string or float gives the fallback
// here.
int persistent_settings::get_int(std::string_view key, int fallback) const {
  auto it = values_.find(std::string(key));
  if (it == values_.end()) return fallback;
  if (auto* i = std::get_if<int>(&it->second)) return *i;
  return fallback;
}

// A file entry 3 is held as an int, so this returns the fallback for it, while 3.0 is held as a
// float.
float persistent_settings::get_float(std::string_view key, float fallback) const {
  auto it = values_.find(std::string(key));
  if (it == values_.end()) return fallback;
  if (auto* f = std::get_if<float>(&it->second)) return *f;
  return fallback;
}

void persistent_settings::set(std::string_view key, value v) {
  // JSON has no notation for infinity or NaN. The key's previous value stays in place.
  if (auto* f = std::get_if<float>(&v); f && !std::isfinite(*f)) {
    warn("setting \"" + std::string(key) + "\": not a finite number, not stored");
    return;
  }
  values_[std::string(key)] = std::move(v);
  // If the old text stayed in kept_, save would write it over the new value.
  kept_.erase(std::string(key));
  if (!file_.empty()) save();
}

void persistent_settings::remove(std::string_view key) {
  // The sum runs both erases, where || would stop after the first and leave the kept text to bring
  // the key back on the next save.
  const bool had = values_.erase(std::string(key)) + kept_.erase(std::string(key)) > 0;
  if (had && !file_.empty()) save();
}

void persistent_settings::clear() {
  values_.clear();
  kept_.clear();
  if (!file_.empty()) save();
}

// Returns false after a warning when the file could not be written; the values in memory are
// unaffected.
bool persistent_settings::save() {
  if (file_.empty()) return true;
  nlohmann::json doc = nlohmann::json::object();
  for (auto& kv : values_) std::visit([&](const auto& x) { doc[kv.first] = x; }, kv.second);
  // Runs after values_ so that the text as read wins: 0.1 from the file would otherwise come back
  // as the float's 0.10000000149011612.
  for (auto& [k, text] : kept_) doc[k] = nlohmann::json::parse(text);
  const std::string text = doc.dump(2) + "\n";

  std::error_code ec;
  if (file_.has_parent_path()) std::filesystem::create_directories(file_.parent_path(), ec);
  auto temp = file_;
  temp += ".tmp-" + std::to_string(::getpid());
  ::unlink(temp.c_str());  // left behind by an earlier crash of a process with the same id
  // O_EXCL fails if the name exists again, even as a symbolic link, and mode 0600 limits the file
  // to its owner.
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) {
    warn("settings not saved: " + temp.string() + ": " + errno_text(errno));
    return false;
  }
  std::string error;
  bool ok = write_all(fd, text, probe_, error);
  // The data must reach the disk before the rename, or a crash could leave the final name on an
  // incomplete file.
  if (ok && ::fsync(fd) != 0) {
    ok = false;
    error = errno_text(errno);
  }
  // close runs whatever happened before, but its error counts only if no earlier one was recorded.
  if (::close(fd) != 0 && ok) {
    ok = false;
    error = errno_text(errno);
  }
  // The temporary file sits in the same directory, so rename replaces the target in one step: a
  // reader finds the old settings or the new ones, not a mixture.
  if (ok && std::rename(temp.c_str(), file_.c_str()) != 0) {
    ok = false;
    error = errno_text(errno);
  }
  if (!ok) {
    ::unlink(temp.c_str());
    warn("settings not saved: " + file_.string() + ": " + error);
    return false;
  }
  // Make the rename itself durable.
  auto dir = file_.has_parent_path() ? file_.parent_path() : std::filesystem::path(".");
  // Failures from here on are ignored, since the new file already stands under its final name.
  int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return true;
}

}  // namespace engine
