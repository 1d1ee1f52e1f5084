#pragma once
// Output the program writes (the trace file, the standard output): buffered, written with the
// system's own calls so that the first failure is known at once with its reason ("No space left on
// device"). The trace is added in whole lines and written out only between lines, so an interrupted
// run leaves a file whose last line is whole.
#include <streambuf>
#include <string>
#include <string_view>

namespace app {

class output_file {
 public:
  output_file() = default;
  /// Writes to an open descriptor (1 for the standard output), which it does not close.
  /// With `line_buffered`, text is written out at the end of each line (a terminal, the errors).
  explicit output_file(int fd, bool line_buffered = false) : fd_(fd), owned_(false), line_buffered_(line_buffered) {}
  output_file(const output_file&) = delete;
  output_file& operator=(const output_file&) = delete;
  ~output_file();

  /// Creates or truncates `path`; false with the reason in error() when it cannot.
  bool open(const std::string& path);
  void write(std::string_view text);
  /// Adds one line (a newline follows it).
  void line(std::string_view text);
  /// Writes out what is buffered; false once any write failed.
  bool flush();
  /// The first failure's reason, "" while every write went through.
  const std::string& error() const { return error_; }

 private:
  int fd_ = -1;
  bool owned_ = true;
  bool line_buffered_ = false;
  std::string buffer_;
  std::string error_;
};

/// A stream buffer over an output_file, for std::ostream users (the standard output).
class output_streambuf : public std::streambuf {
 public:
  explicit output_streambuf(output_file& f) : file_(f) {}
  const std::string& error() const { return file_.error(); }

 protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* s, std::streamsize n) override;
  int sync() override { return file_.flush() ? 0 : -1; }

 private:
  output_file& file_;
};

/// The reason a stream's writes failed: an output_streambuf's error, else a general phrase.
std::string write_failure(std::ostream& stream);

}  // namespace app
