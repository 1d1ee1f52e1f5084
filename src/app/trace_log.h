#pragma once
// The readable log of a run: trace events told in words, one line each, and a closing summary of
// how many of each kind happened.
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace app {

/// One trace event in words ("  1.25s  crate_3 destroyed"), or nullopt for events too frequent to
/// tell one by one (anim, render, fill, pose, watch); those are only counted.
std::optional<std::string> describe_event(const nlohmann::json& event);

class readable_log {
 public:
  explicit readable_log(std::ostream& out) : out_(out) {}
  /// A trace line as the trace sink gets it.
  void line(std::string_view jsonl);
  /// "What happened: 3 spawned, 1 destroyed, ..." in a fixed order of kinds.
  void summary(double seconds, std::uint64_t frames);

 private:
  std::ostream& out_;
  std::map<std::string, std::uint64_t> counts_;
};

}  // namespace app
