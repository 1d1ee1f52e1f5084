/*
 * Keeps the table of services by interface key and sends log messages to the sink and the trace.
 * Exception reports are filtered for repeats and then go through the same log call.
 */
#include "platform/scene/world_services.h"

#include <atomic>

#include "platform/scene/game_object.h"

namespace engine {

std::size_t detail::next_service_key() {
  // Atomic, so interfaces first used on different threads still get different keys.
  static std::atomic<std::size_t> next{0};
  return next++;
}

void world_services::offer(std::size_t key, void* service) {
  // Keys are program-wide, so a world's table may have gaps; these stay null.
  if (key >= services_.size()) services_.resize(key + 1, nullptr);
  services_[key] = service;
}

void world_services::log(log_level level, std::string_view message, const game_object* about) {
  std::string text = about ? about->path() + ": " + std::string(message) : std::string(message);
  if (log_sink_) log_sink_(level, text);
  // Indexed by log_level, so the order must match the enum.
  const char* names[] = {"info", "warning", "error"};
  trace_.emit("log", about, {{"level", names[static_cast<int>(level)]}, {"message", std::string(message)}});
}

void world_services::report_exception(const component& c, std::string_view where, std::string_view what) {
  std::string place = (c.object_ ? c.object_->path() : std::string("?")) + "#" + std::string(c.type_name());
  std::string key = place + " " + std::string(where) + ": " + std::string(what);
  if (!reported_.insert(key).second) return;
  log(log_level::error, key);
}

}  // namespace engine
