#pragma once
// Platform queries and opening web addresses. Only http and https addresses are opened: the desktop
// opener (xdg-open) is started with the address as its one argument, without a shell. Headless runs
// record the address in the trace (`url` event) and launch nothing.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <sys/types.h>

namespace engine {

class world;
class game_object;

class platform_services {
 public:
  explicit platform_services(world& w);
  ~platform_services();
  platform_services(const platform_services&) = delete;
  platform_services& operator=(const platform_services&) = delete;

  /// "linux", "windows", "macos", "android" or "iphone".
  const std::string& platform_name() const { return name_; }
  bool is_iphone() const { return name_ == "iphone"; }
  /// Stands in for another device (tests, or a level acting out a phone).
  void set_platform_name(std::string name) { name_ = std::move(name); }

  /// Headless (the default): addresses are recorded, never launched. The window sets false.
  void set_headless(bool on) { headless_ = on; }
  bool headless() const { return headless_; }
  /// The program started for an address (default "xdg-open"), looked up on PATH.
  void set_opener(std::string program) { opener_ = std::move(program); }

  /// Opens `url` in the system browser. Refused addresses are logged with the reason and launch
  /// nothing. Every call leaves a `url` trace event (url, result, reason).
  bool open_url(std::string_view url, const game_object* from = nullptr);

  /// Why `url` may not be opened, or nullopt when it may.
  static std::optional<std::string> url_problem(std::string_view url);

  /// Collects finished opener processes (called every frame).
  void reap();

 private:
  world& world_;
  std::string name_;
  std::string opener_ = "xdg-open";
  bool headless_ = true;
  std::vector<pid_t> children_;
};

}  // namespace engine
