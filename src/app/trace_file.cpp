#include "app/trace_file.h"

#include <filesystem>
#include <stdexcept>

#include "app/runner.h"

namespace app {

trace_file::trace_file(const std::string& path, std::ostream* standard_output) : path_(path) {
  if (path == "-" && standard_output) {
    out_ = standard_output;
    return;
  }
  std::filesystem::path p(path);
  if (p.has_parent_path() && !std::filesystem::is_directory(p.parent_path()))
    throw input_error("--trace " + path + ": the folder " + p.parent_path().string() + " does not exist");
  file_.open(p, std::ios::binary | std::ios::trunc);
  if (!file_) throw input_error("--trace " + path + ": cannot write the file");
  out_ = &file_;
}

void trace_file::line(std::string_view l) {
  out_->write(l.data(), static_cast<std::streamsize>(l.size()));
  out_->put('\n');
}

void trace_file::finish() {
  out_->flush();
  if (out_ == &file_ && !file_) throw std::runtime_error("writing the trace " + path_ + " failed");
}

}  // namespace app
