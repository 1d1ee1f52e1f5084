/*
 * Opens the trace file in two steps, a folder check and then the open, so that each failure gets
 * its own message.
 */
#include "app/trace_file.h"

#include <filesystem>

#include "app/runner.h"
#include "platform/core/text.h"

namespace app {

std::unique_ptr<output_file> open_trace_file(const std::string& path) {
  std::filesystem::path p(path);
  std::error_code ec;
  // A bare file name has no parent path and skips this check; `ec` keeps the query from throwing.
  if (p.has_parent_path() && !std::filesystem::is_directory(p.parent_path(), ec))
    throw input_error("--trace " + engine::printable(path) + ": the folder " + engine::printable(p.parent_path().string()) +
                      " does not exist");
  auto file = std::make_unique<output_file>();
  if (!file->open(path))
    throw input_error("--trace " + engine::printable(path) + ": cannot write the file (" + file->error() + ")");
  return file;
}

}  // namespace app
