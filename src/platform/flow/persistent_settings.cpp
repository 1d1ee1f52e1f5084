/*
 * Keeps typed key-value settings in memory and mirrors them to a JSON file once one is open. open
 * replaces the values with what the file holds; afterwards each stored value, successful removal
 * or clear rewrites the whole file through save. An empty file_ means memory only, and every
 * writer tests it. Problems with the file are reported as warnings rather than thrown, and the
 * values in memory stay usable.
 */
#include "platform/flow/persistent_settings.h"

#include <fcntl.h>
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

namespace engine {

namespace {

constexpr std::uintmax_t max_file_size = 1 << 20;  // a settings file is a few lines; more is not ours

std::string errno_text(int e) { return std::error_code(e, std::generic_category()).message(); }

bool write_all(int fd, const std::string& data, const persistent_settings::write_probe& probe, std::string& error) {
  std::size_t done = 0;
  // A zero probe chunk means no limit: the first write offers all the data.
  const std::size_t chunk = probe.chunk ? probe.chunk : data.size();
  while (done < data.size()) {
    std::size_t n = std::min(chunk, data.size() - done);
    ssize_t w = ::write(fd, data.data() + done, n);
    if (w < 0) {
      // A signal interrupted the call before anything was written, so the same bytes are tried
      // again.
      if (errno == EINTR) continue;
      error = errno_text(errno);
      return false;
    }
    // write may accept fewer bytes than offered, so the loop continues from what was really taken.
    done += static_cast<std::size_t>(w);
    if (probe.after_chunk) probe.after_chunk(done);
  }
  return true;
}

}  // namespace

std::optional<std::filesystem::path> persistent_settings::default_file() {
  // A relative XDG_CONFIG_HOME is passed over in favour of HOME, as it would make the file depend
  // on the working directory.
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg && xdg[0] == '/')
    return std::filesystem::path(xdg) / "sandbox" / "settings.json";
  if (const char* home = std::getenv("HOME"); home && *home)
    return std::filesystem::path(home) / ".config" / "sandbox" / "settings.json";
  return std::nullopt;
}

void persistent_settings::open(const std::filesystem::path& file) {
  // Set before the existence check, so with a missing file the first stored value creates it.
  file_ = file;
  values_.clear();
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) return;  // a missing file is an empty one
  if (!std::filesystem::is_regular_file(file, ec)) {
    warn("settings file " + file.string() + " is not a regular file; settings stay in memory");
    // Without a path later changes skip save, whose rename could otherwise replace a device or
    // other special file.
    file_.clear();
    return;
  }

  std::string problem;
  nlohmann::json doc;
  auto size = std::filesystem::file_size(file, ec);
  if (ec) {
    problem = ec.message();
  } else if (size > max_file_size) {
    problem = "larger than " + std::to_string(max_file_size) + " bytes";
  } else {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    if (!in && !in.eof()) problem = "cannot be read";
    else {
      // The false argument makes a syntax error come back as a discarded value instead of an
      // exception.
      doc = nlohmann::json::parse(text.str(), nullptr, false);
      if (doc.is_discarded()) problem = "not valid JSON";
      else if (!doc.is_object()) problem = "not a JSON object of keys and values";
    }
  }
  if (!problem.empty()) {
    auto aside = file;
    aside += ".broken";
    // file_ stays set, so the next change starts a new settings file under the original name.
    std::filesystem::rename(file, aside, ec);
    warn("settings file " + file.string() + " is broken (" + problem + "); " +
         (ec ? "it could not be moved aside (" + ec.message() + ")" : "kept as " + aside.string()) +
         "; starting with empty settings");
    return;
  }

  std::string skipped;
  for (auto& [k, v] : doc.items()) {
    // Order matters, since is_number also holds for integers: 5 is stored as an int, while
    // 3000000000 exceeds int and falls through to float. Booleans, nulls, lists and objects end up
    // in the skipped list.
    if (v.is_string()) values_[k] = v.get<std::string>();
    else if (v.is_number_integer() && v.get<long long>() >= std::numeric_limits<int>::min() &&
             v.get<long long>() <= std::numeric_limits<int>::max())
      values_[k] = v.get<int>();
    else if (v.is_number() && std::isfinite(v.get<double>()) &&
             std::fabs(v.get<double>()) <= std::numeric_limits<float>::max())
      values_[k] = v.get<float>();
    else skipped += (skipped.empty() ? "\"" : ", \"") + k + "\"";
  }
  if (!skipped.empty())
    warn("settings file " + file.string() + ": ignored " + skipped +
         " (values must be strings, 32-bit integers or numbers)");
}

// The getters don't convert between types: a key holding the int 7 gives the fallback from both
// get_string and get_float.
std::string persistent_settings::get_string(std::string_view key, std::string fallback) const {
  auto it = values_.find(std::string(key));
  if (it == values_.end()) return fallback;
  if (auto* s = std::get_if<std::string>(&it->second)) return *s;
  return fallback;
}

int persistent_settings::get_int(std::string_view key, int fallback) const {
  auto it = values_.find(std::string(key));
  if (it == values_.end()) return fallback;
  if (auto* i = std::get_if<int>(&it->second)) return *i;
  return fallback;
}

float persistent_settings::get_float(std::string_view key, float fallback) const {
  auto it = values_.find(std::string(key));
  if (it == values_.end()) return fallback;
  if (auto* f = std::get_if<float>(&it->second)) return *f;
  return fallback;
}

void persistent_settings::set(std::string_view key, value v) {
  // JSON can't express NaN or infinity; the library would write null, which open ignores.
  if (auto* f = std::get_if<float>(&v); f && !std::isfinite(*f)) {
    warn("setting \"" + std::string(key) + "\": not a finite number, not stored");
    return;
  }
  // Memory changes before the save, so a failed write still leaves the new value in effect for
  // this run.
  values_[std::string(key)] = std::move(v);
  if (!file_.empty()) save();
}

void persistent_settings::remove(std::string_view key) {
  // erase returns 0 for an unknown key, which avoids a pointless rewrite.
  if (values_.erase(std::string(key)) && !file_.empty()) save();
}

void persistent_settings::clear() {
  values_.clear();
  if (!file_.empty()) save();
}

// Writes a complete temporary file, syncs it, then renames it over the old one. Until the rename
// the previous settings remain whole, so a failure or crash midway can't leave half a file under
// the real name.
bool persistent_settings::save() {
  if (file_.empty()) return true;
  nlohmann::json doc = nlohmann::json::object();
  // Types survive the round trip: the float 2 is written as 2.0 and read back as a float, not as
  // an int.
  for (auto& kv : values_) std::visit([&](const auto& x) { doc[kv.first] = x; }, kv.second);
  const std::string text = doc.dump(2) + "\n";

  std::error_code ec;
  if (file_.has_parent_path()) std::filesystem::create_directories(file_.parent_path(), ec);
  // The temporary file sits beside the target because rename can't cross file systems, and the
  // process id keeps two running programs from sharing one.
  auto temp = file_;
  temp += ".tmp-" + std::to_string(::getpid());
  ::unlink(temp.c_str());  // left behind by an earlier crash of a process with the same id
  // O_EXCL refuses a file or symbolic link already at that name, and mode 0600 limits access to
  // the owner.
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) {
    warn("settings not saved: " + temp.string() + ": " + errno_text(errno));
    return false;
  }
  std::string error;
  bool ok = write_all(fd, text, probe_, error);
  // Syncing must come before the rename, or a power loss could leave the new name pointing at data
  // that never reached the disk.
  if (ok && ::fsync(fd) != 0) {
    ok = false;
    error = errno_text(errno);
  }
  // The descriptor is closed even after a failure, but testing ok keeps the first error as the one
  // reported.
  if (::close(fd) != 0 && ok) {
    ok = false;
    error = errno_text(errno);
  }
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
  int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // The new file is already in place, so failing to open or sync the directory doesn't turn the
  // save into a failure.
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return true;
}

}  // namespace engine
