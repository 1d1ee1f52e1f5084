#pragma once
// A scope's wall time added to a running total: the parts of a run's wall time (runner.h).
#include <chrono>

namespace app {

class time_into {
 public:
  explicit time_into(double& total) : total_(total) {}
  ~time_into() { total_ += std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count(); }
  time_into(const time_into&) = delete;
  time_into& operator=(const time_into&) = delete;

 private:
  double& total_;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

}  // namespace app
