/*
 * Collects text in memory and passes it to a descriptor in large pieces. The first failure sticks:
 * once its reason is stored, later text is dropped and flush reports false. The stream buffer
 * holds no characters itself; what a std::ostream emits goes straight into the output_file, and a
 * stored error becomes the stream's failure.
 */
#include "app/output_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <ostream>

#include "platform/core/files.h"

namespace app {

namespace {
constexpr std::size_t buffer_size = 1 << 16;
}

output_file::~output_file() {
  flush();
  if (fd_ >= 0 && owned_) ::close(fd_);
}

bool output_file::open(const std::string& path) {
  fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0644);
  if (fd_ < 0) error_ = engine::errno_text(errno);
  return fd_ >= 0;
}

void output_file::write(std::string_view text) {
  if (fd_ < 0 || !error_.empty()) return;
  buffer_.append(text);
  if (buffer_.size() >= buffer_size || (line_buffered_ && text.find('\n') != std::string_view::npos)) flush();
}

// The newline joins the buffer before the size is checked, so a flush from here cannot split the
// line.
void output_file::line(std::string_view text) {
  if (fd_ < 0 || !error_.empty()) return;
  buffer_.append(text);
  buffer_ += '\n';
  if (buffer_.size() >= buffer_size) flush();
}

// A write may take only part of the buffer, so `done` moves on until the rest is out; an
// interrupted call is repeated. The buffer is emptied even after a failure.
bool output_file::flush() {
  if (fd_ < 0) return error_.empty();
  std::size_t done = 0;
  while (error_.empty() && done < buffer_.size()) {
    ssize_t n = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      error_ = engine::errno_text(errno);
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  buffer_.clear();
  return error_.empty();
}

output_streambuf::int_type output_streambuf::overflow(int_type c) {
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  const char ch = traits_type::to_char_type(c);
  file_.write(std::string_view(&ch, 1));
  return file_.error().empty() ? c : traits_type::eof();
}

std::streamsize output_streambuf::xsputn(const char* s, std::streamsize n) {
  file_.write(std::string_view(s, static_cast<std::size_t>(n)));
  return file_.error().empty() ? n : 0;
}

std::string write_failure(std::ostream& stream) {
  if (auto* b = dynamic_cast<output_streambuf*>(stream.rdbuf())) return b->error();
  return "the stream refused the output";
}

}  // namespace app
