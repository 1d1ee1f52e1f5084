#pragma once
// Shared main of the benchmark executables: runs the Google Benchmark cases of the file, then prints
// one summary line per figure, `name: value unit`, which bench/run collects (see bench/README.md).
//
//   BENCHMARK(BM_frame);
//   int main(int argc, char** argv) {
//     return bench::main(argc, argv, {{"BM_frame", "frame_time", "us", 1e-3}},
//                        [] { bench::figure("steady_frame_allocations", 0, "count"); });
//   }
#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace bench {

/// Turns the real time per iteration of one benchmark into a figure: value = ns per iteration * scale.
struct from_run {
  std::string benchmark;  // the run name as Google Benchmark reports it ("BM_frame/10000")
  std::string figure;
  std::string unit;
  double scale = 1;  // 1 for ns, 1e-3 for us, 1.0 / items for ns per item
  std::string per_counter = {};  // when set, the value is also divided by this user counter of the run
};

inline std::vector<std::pair<std::string, std::string>>& figures() {
  static std::vector<std::pair<std::string, std::string>> f;
  return f;
}

/// Adds a figure to the summary. Units: ns, us, ms, s, count, x (a ratio), per_s, ...
inline void figure(const std::string& name, double value, const std::string& unit) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.4g", value);
  figures().emplace_back(name, std::string(buf) + " " + unit);
}

/// The console reporter (plain text, so summaries stay readable in logs), remembering each run's
/// real time per iteration in ns and its user counters.
class collecting_reporter : public benchmark::ConsoleReporter {
 public:
  collecting_reporter() : ConsoleReporter(OO_Tabular) {}
  std::map<std::string, double> ns_per_iteration;
  std::map<std::string, std::map<std::string, double>> counters;
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const auto& r : runs) {
      if (r.error_occurred || r.run_type != Run::RT_Iteration) continue;
      double ns = r.GetAdjustedRealTime() * to_ns(r.time_unit);
      ns_per_iteration[r.benchmark_name()] = ns;
      for (const auto& [k, c] : r.counters) counters[r.benchmark_name()][k] = c.value;
    }
  }

 private:
  static double to_ns(benchmark::TimeUnit u) {
    switch (u) {
      case benchmark::kNanosecond: return 1;
      case benchmark::kMicrosecond: return 1e3;
      case benchmark::kMillisecond: return 1e6;
      case benchmark::kSecond: return 1e9;
    }
    return 1;
  }
};

/// Runs the benchmarks, then `after` (which may add figures), then prints the summary lines.
inline int main(int argc, char** argv, const std::vector<from_run>& rules, const std::function<void()>& after = {}) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  collecting_reporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  std::vector<std::pair<std::string, std::string>> collected;
  collected.swap(figures());
  for (const auto& r : rules) {
    auto it = reporter.ns_per_iteration.find(r.benchmark);
    if (it == reporter.ns_per_iteration.end()) continue;
    double v = it->second * r.scale;
    if (!r.per_counter.empty()) {
      double d = reporter.counters[r.benchmark][r.per_counter];
      if (d <= 0) continue;
      v /= d;
    }
    figure(r.figure, v, r.unit);
  }
  if (after) after();
  collected.insert(collected.end(), figures().begin(), figures().end());
  std::fflush(stdout);
  for (const auto& [name, value] : collected) std::printf("%s: %s\n", name.c_str(), value.c_str());
  return 0;
}

}  // namespace bench
