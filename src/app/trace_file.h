#pragma once
// The trace file of `run` and of `play` (--trace FILE): opened the same way for both.
#include <memory>
#include <string>

#include "app/output_file.h"

namespace app {

/// Creates or truncates the trace file `path`, written in whole lines. Throws input_error, naming
/// the option, when the file's folder does not exist or the file cannot be written.
std::unique_ptr<output_file> open_trace_file(const std::string& path);

}  // namespace app
