#pragma once
// Files for tests that run the program: reading one whole, and a scratch folder of the test
// program's own (one per process, so parallel test runs do not meet).
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace testing_support {

inline std::string slurp(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

/// `name` in the temporary folder `<prefix>_<pid>`, which is made when missing.
inline std::filesystem::path scratch_file(const std::string& prefix, const std::string& name) {
  auto dir = std::filesystem::temp_directory_path() / (prefix + "_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  return dir / name;
}

}  // namespace testing_support
