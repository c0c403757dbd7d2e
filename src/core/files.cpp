// Files a run reads and writes: inputs opened without waiting and read
// through what was checked, outputs created new under a free name.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ios>

#include "core/files.h"

namespace qn {

int openInputFile(const std::string& path, std::string& reason) {
  reason.clear();
  // The system would stop the name at the NUL and open another file.
  if (path.find('\0') != std::string::npos) {
    reason = "the path holds a NUL character";
    return -1;
  }
  // Without O_NONBLOCK the open of a pipe waits for a writer.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    reason = std::strerror(errno);
    return -1;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    reason = std::strerror(errno);
  } else if (S_ISDIR(st.st_mode)) {
    reason = std::strerror(EISDIR);
  } else if (!S_ISREG(st.st_mode)) {
    reason = "not a regular file";
  } else {
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags != -1 && ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0) return fd;
    reason = std::strerror(errno);
  }
  ::close(fd);
  return -1;
}

std::FILE* openInputStream(const std::string& path, std::string& reason) {
  const int fd = openInputFile(path, reason);
  if (fd < 0) return nullptr;
  std::FILE* fp = ::fdopen(fd, "rb");
  if (!fp) {
    reason = std::strerror(errno);
    ::close(fd);
  }
  return fp;
}

InputFile::InputFile(const std::string& path) : std::istream(nullptr) {
  buf_.fd = openInputFile(path, reason_);
  // Until then the stream has no buffer and reads nothing.
  if (buf_.fd >= 0) rdbuf(&buf_);
}

InputFile::~InputFile() {
  if (buf_.fd >= 0) ::close(buf_.fd);
}

InputFile::Buf::int_type InputFile::Buf::underflow() {
  if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
  ssize_t n;
  do n = ::read(fd, data, sizeof data);
  while (n < 0 && errno == EINTR);
  // The stream turns the exception into badbit, as for a file stream.
  if (n < 0) throw std::ios_base::failure(std::strerror(errno));
  if (n == 0) return traits_type::eof();
  setg(data, data, data + n);
  return traits_type::to_int_type(*gptr());
}

void InputFile::Buf::drain(std::string& out) {
  out.append(gptr(), egptr());
  setg(data, data, data);
}

bool InputFile::readAll(std::string& out) {
  if (!is_open()) return false;
  // What the stream has buffered comes first.
  buf_.drain(out);
  struct stat st {};
  if (::fstat(buf_.fd, &st) == 0 && st.st_size > 0) out.reserve(out.size() + static_cast<size_t>(st.st_size));
  for (;;) {
    const ssize_t n = ::read(buf_.fd, buf_.data, sizeof buf_.data);
    if (n == 0) return true;
    if (n < 0) {
      if (errno == EINTR) continue;
      setstate(std::ios::badbit);
      return false;
    }
    out.append(buf_.data, static_cast<size_t>(n));
  }
}

std::string numberedName(const std::string& path, int64_t n) {
  const size_t slash = path.find_last_of('/');
  const size_t dot = path.rfind('.');
  const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash + 1);
  const size_t at = hasExtension ? dot : path.size();
  return path.substr(0, at) + "-" + std::to_string(n) + path.substr(at);
}

int createNewFile(std::string& path, unsigned mode) {
  // Enough for any number of runs a folder will see in one second; a name
  // that keeps coming and going cannot hold the run for ever.
  constexpr int64_t kLastNumber = 100000;
  const std::string base = path;
  std::string name = base;
  for (int64_t n = 1, tries = 0; n <= kLastNumber && tries <= 2 * kLastNumber; ++tries) {
    // O_EXCL: an existing name, a link of either kind included, is never
    // opened.
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd >= 0) {
      path = name;
      return fd;
    }
    if (errno != EEXIST) {
      path = name;
      return -1;
    }
    struct stat st {};
    if (::lstat(name.c_str(), &st) == 0) {
      if (S_ISLNK(st.st_mode)) {
        path = name;
        errno = ELOOP;
        return -1;
      }
      name = numberedName(base, ++n);
    }
    // Gone again meanwhile: the same name is tried once more.
  }
  path = name;
  errno = EEXIST;
  return -1;
}

ModelFile::~ModelFile() {
  if (fp_) std::fclose(fp_);
}

bool ModelFile::attach(int fd) {
  if (fp_) std::fclose(fp_);
  fp_ = ::fdopen(fd, "wb");
  if (!fp_) {
    const int e = errno;
    ::close(fd);
    errno = e;
    return false;
  }
  return true;
}

bool ModelFile::write(std::string_view text) {
  return fp_ && std::fwrite(text.data(), 1, text.size(), fp_) == text.size();
}

bool ModelFile::flush() { return fp_ && std::fflush(fp_) == 0; }

bool ModelFile::close() {
  if (!fp_) return true;
  std::FILE* fp = fp_;
  fp_ = nullptr;
  const bool written = !std::ferror(fp);
  const bool closed = std::fclose(fp) == 0;
  return written && closed;
}

}  // namespace qn
