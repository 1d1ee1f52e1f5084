/*
 * Vets a web address, then either records it in the trace or hands it to an opener process started
 * without a shell. open_url is the one way in: url_problem decides first, then headless_ picks
 * between recording and launching. The id of a launched process goes into children_, and reap
 * drops it once the process has ended, without ever waiting for one still running.
 */
#include "platform/flow/platform_services.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cstring>

#if defined(__APPLE__)
#include <TargetConditionals.h>
#endif

#include "platform/runtime/world.h"

// POSIX leaves this declaration to the program; it is passed on so the opener inherits the
// environment.
extern char** environ;

namespace engine {

namespace {

// Settled at compile time. Android is tested by itself because the last branch would otherwise
// report it as "linux".
std::string native_platform() {
#if defined(__ANDROID__)
  return "android";
#elif defined(__APPLE__)
#if TARGET_OS_IPHONE
  return "iphone";
#else
  return "macos";
#endif
#elif defined(_WIN32)
  return "windows";
#else
  return "linux";
#endif
}

constexpr std::size_t max_url_length = 2048;

// Makes a refused address fit for one log line: control bytes become '?', and 121 bytes or more
// are cut to 120 plus "...".
std::string shown(std::string_view url) {
  std::string s;
  for (char c : url.substr(0, 120)) {
    // Plain char may be signed, and a byte such as 0xC3 would then be negative and count as a
    // control character.
    auto u = static_cast<unsigned char>(c);
    s += (u < 0x20 || u == 0x7f) ? '?' : c;
  }
  if (url.size() > 120) s += "...";
  return s;
}

}  // namespace

platform_services::platform_services(world& w) : world_(w), name_(native_platform()) {}

platform_services::~platform_services() {
  // Openers hand the address to the browser and exit at once; collect the ones that have.
  reap();
}

std::optional<std::string> platform_services::url_problem(std::string_view url) {
  if (url.empty()) return "the address is empty";
  if (url.size() > max_url_length) return "the address is longer than " + std::to_string(max_url_length) + " characters";
  // The opener could read a leading '-' as an option instead of an address.
  if (url.front() == '-') return "the address starts with '-'";
  for (char c : url) {
    auto u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u == 0x7f) return "the address holds a space or control character";
  }
  auto colon = url.find(':');
  // Without a colon the scheme is empty and refused just below, so colon + 1 is only computed from
  // a real position.
  std::string scheme(url.substr(0, colon == std::string_view::npos ? 0 : colon));
  std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return std::tolower(c); });
  if (scheme != "http" && scheme != "https") return "only http and https addresses are opened";
  auto rest = url.substr(colon + 1);
  if (rest.substr(0, 2) != "//") return "the address has no \"//\" after its scheme";
  // For "//a.b/c" the search from 2 finds '/' at 5, giving length 3 and "a.b". With no delimiter
  // the huge length is clamped to the end.
  auto host = rest.substr(2, rest.find_first_of("/?#", 2) - 2);
  if (host.empty()) return "the address names no host";
  return std::nullopt;
}

bool platform_services::open_url(std::string_view url, const game_object* from) {
  const std::string who = from ? from->path() : std::string();
  if (auto problem = url_problem(url)) {
    world_.log(log_level::warning, "not opening \"" + shown(url) + "\": " + *problem, from);
    world_.trace().emit("url", who, {{"url", shown(url)}, {"result", "refused"}, {"reason", *problem}});
    return false;
  }
  if (headless_) {
    world_.trace().emit("url", who, {{"url", url}, {"result", "recorded"}});
    return true;
  }
  reap();
  // argv needs writable, null-terminated text, which a string_view does not promise.
  std::string address(url);
  char* argv[] = {opener_.data(), address.data(), nullptr};
  pid_t pid = 0;
  // The opener (and the browser it starts) gets the standard streams only, not the trace file,
  // settings or anything else this process has open.
  posix_spawn_file_actions_t files;
  ::posix_spawn_file_actions_init(&files);
  ::posix_spawn_file_actions_addclosefrom_np(&files, 3);
  // The error comes back as the return value, not in errno, and pid counts only when it is 0.
  int err = ::posix_spawnp(&pid, opener_.c_str(), &files, nullptr, argv, environ);
  ::posix_spawn_file_actions_destroy(&files);
  if (err != 0) {
    std::string reason = opener_ + " could not be started: " + std::strerror(err);
    world_.log(log_level::warning, "not opening \"" + address + "\": " + reason, from);
    world_.trace().emit("url", who, {{"url", url}, {"result", "failed"}, {"reason", reason}});
    return false;
  }
  children_.push_back(pid);
  world_.trace().emit("url", who, {{"url", url}, {"result", "launched"}});
  return true;
}

void platform_services::reap() {
  for (std::size_t i = 0; i < children_.size();) {
    int status = 0;
    // 0 means still running. A finished child and an error both drop the entry, and i stays put
    // because erase moves the next id into its slot.
    pid_t r = ::waitpid(children_[i], &status, WNOHANG);
    if (r == 0) {
      ++i;
    } else {
      children_.erase(children_.begin() + static_cast<std::ptrdiff_t>(i));
    }
  }
}

}  // namespace engine
