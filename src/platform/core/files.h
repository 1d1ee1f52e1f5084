#pragma once
// Reading a whole input file (level, settings, scene table, input script) safely: only a regular
// file is read (a FIFO would wait for ever, /dev/zero would fill memory), and only up to a size
// limit; the reason for a refusal is one short phrase for the caller's message.
#include <cstddef>
#include <filesystem>
#include <string>

namespace engine {

struct file_read {
  std::string text;
  /// Empty when read; else "no such file", "Permission denied", "not a regular file (a FIFO)",
  /// "larger than 67108864 bytes", ...
  std::string error;
  /// The errno behind `error` (0 when it is not a system error: not regular, too large).
  int error_number = 0;
  bool ok() const { return error.empty(); }
};

/// Reads `file` when it is a regular file of at most `max_size` bytes.
file_read read_regular_file(const std::filesystem::path& file, std::size_t max_size);

/// True when `path`, with every link and ".." resolved, lies in the folder tree of `root` (also
/// resolved). Level sets confine their includes and scene tables to their tree this way.
bool path_inside(const std::filesystem::path& root, const std::filesystem::path& path);

/// The system's phrase for an errno value ("No space left on device").
std::string errno_text(int error_number);

}  // namespace engine
