#pragma once
// The command line of the program: run, check, play, and the main job with no arguments.
#include <ostream>
#include <string>

namespace app {

/// Parses the arguments and does what they ask; returns the exit code (0 ran, 2 bad arguments,
/// level or script, 1 internal failure). `source_dir` is where the default levels are looked for
/// when the working directory has none.
int main_entry(int argc, const char* const* argv, const std::string& source_dir, std::ostream& out, std::ostream& err);

}  // namespace app
