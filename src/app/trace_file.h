#pragma once
// The trace written to a file, one event a line: `--trace FILE` of `run` and of `play`.
#include <fstream>
#include <ostream>
#include <string>
#include <string_view>

namespace app {

class trace_file {
 public:
  /// Creates or truncates `path`; "-" stands for `standard_output` when one is given. Throws
  /// input_error, naming the option, when the file's folder does not exist or it cannot be written.
  explicit trace_file(const std::string& path, std::ostream* standard_output = nullptr);
  /// Writes one trace line.
  void line(std::string_view l);
  /// Writes out what is buffered; throws std::runtime_error when a write to the file failed.
  void finish();
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  std::ofstream file_;
  std::ostream* out_ = nullptr;
};

}  // namespace app
