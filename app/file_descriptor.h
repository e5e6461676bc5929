#pragma once

// An open POSIX file descriptor that is closed on every path out.

#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

namespace kelvra::app {

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  // Closes now, so that a failure to write the last bytes is seen.
  bool close() { return ::close(std::exchange(fd_, -1)) == 0; }

 private:
  int fd_;
};

// Writes every byte at the descriptor's position, going on after a signal or
// a short write; 0, or the errno of the write that failed.
inline int write_every_byte(int fd, std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    const ssize_t step = ::write(fd, bytes.data(), bytes.size());
    if (step < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    bytes = bytes.subspan(static_cast<std::size_t>(step));
  }
  return 0;
}

// Copies what is left of `from` into `to` through a buffer of `chunk` bytes;
// 0, or the errno of the read or write that failed.
inline int copy_every_byte(int from, int to, std::size_t chunk) {
  std::vector<std::uint8_t> buffer(chunk);
  for (;;) {
    const ssize_t count = ::read(from, buffer.data(), buffer.size());
    if (count < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (count == 0) return 0;
    if (const int failed = write_every_byte(to, std::span(buffer).first(static_cast<std::size_t>(count)))) return failed;
  }
}

}  // namespace kelvra::app
