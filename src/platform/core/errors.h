#pragma once
#include <stdexcept>
#include <string>

namespace engine {

/// Thrown when code uses an empty reference or one whose target was destroyed. The engine catches it
/// around every hook and routine step, reports it once and goes on.
class missing_reference : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace engine
