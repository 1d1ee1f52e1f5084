/*
 * Reads a whole regular file into memory under a size limit, and tests whether one path lies under
 * another. Failures come back as values: read_regular_file returns an error text with an errno, or
 * 0 where the refusal is its own, and path_inside answers false.
 */
#include "platform/core/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <system_error>
#include <vector>

namespace engine {

namespace {

const char* kind_of(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  return "a special file";
}

}  // namespace

std::string errno_text(int error_number) { return std::error_code(error_number, std::generic_category()).message(); }

file_read read_regular_file(const std::filesystem::path& file, std::size_t max_size) {
  file_read r;
  auto fail = [&r](int e, std::string why) {
    r.error_number = e;
    r.error = std::move(why);
    r.text.clear();
    return r;
  };
  // Non-blocking, so that opening a FIFO does not wait for a writer; the descriptor is checked to be
  // a regular file before anything is read from it.
  int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    int e = errno;
    return fail(e, e == ENOENT ? "no such file" : errno_text(e));
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    // Saved before close, which may itself change errno.
    int e = errno;
    ::close(fd);
    return fail(e, errno_text(e));
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    return fail(0, std::string("not a regular file (") + kind_of(st.st_mode) + ")");
  }
  if (static_cast<std::uintmax_t>(st.st_size) > max_size) {
    ::close(fd);
    return fail(0, "larger than " + std::to_string(max_size) + " bytes");
  }
  r.text.resize(static_cast<std::size_t>(st.st_size));
  std::size_t done = 0;
  char extra = 0;
  // A read may return fewer bytes than asked, so only a result of 0 ends the loop. A 5-byte file
  // takes one read of 5 and then a 1-byte probe into `extra` that finds the end.
  for (;;) {
    // Reads past the size fstat gave, in case the file grew; never past the limit.
    char* into = done < r.text.size() ? r.text.data() + done : &extra;
    std::size_t want = done < r.text.size() ? r.text.size() - done : 1;
    ssize_t n = ::read(fd, into, want);
    if (n < 0) {
      if (errno == EINTR) continue;
      int e = errno;
      ::close(fd);
      return fail(e, errno_text(e));
    }
    if (n == 0) break;
    if (into == &extra) {
      if (r.text.size() >= max_size) {
        ::close(fd);
        return fail(0, "larger than " + std::to_string(max_size) + " bytes");
      }
      r.text.push_back(extra);
    }
    done += static_cast<std::size_t>(n);
  }
  // Drops the zero-filled tail left when the file shrank after fstat.
  r.text.resize(done);
  ::close(fd);
  return r;
}

bool path_inside(const std::filesystem::path& root, const std::filesystem::path& path) {
  std::error_code ec1, ec2;
  const auto r = std::filesystem::weakly_canonical(std::filesystem::absolute(root, ec1), ec1);
  const auto p = std::filesystem::weakly_canonical(std::filesystem::absolute(path, ec2), ec2);
  // A path that cannot be resolved counts as outside.
  if (ec1 || ec2) return false;
  auto parts = [](const std::filesystem::path& x) {
    std::vector<std::filesystem::path> out;
    for (auto& part : x)
      if (!part.empty()) out.push_back(part);  // a folder named with a trailing '/' ends in an empty part
    return out;
  };
  const auto rp = parts(r), pp = parts(p);
  // Compares whole components, not characters: root /a/b holds /a/b itself and /a/b/c, but not
  // /a/bc, which a plain string prefix test would accept.
  return rp.size() <= pp.size() && std::equal(rp.begin(), rp.end(), pp.begin());
}

}  // namespace engine
