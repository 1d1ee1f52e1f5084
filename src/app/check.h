#pragma once
// sandbox check: every fault of a level, of a scene table and every level it names, or of a part
// file (one that levels include), one per line or as JSON Lines.
#include <ostream>
#include <string>

namespace app {

struct check_options {
  std::string file;
  /// JSON Lines: one object per fault with file, line, column, pointer, path, code, message.
  bool json = false;
  /// Includes must lie in this folder tree (empty: the file's folder).
  std::string root;
};

/// Prints every fault on `out`; returns 0 when there are none, else 2.
int check_level_file(const check_options& opt, std::ostream& out, std::ostream& err);

}  // namespace app
