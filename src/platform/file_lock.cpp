#include "platform/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "scene/assert.h"

namespace boingy {

namespace {

std::string errno_text(int error) {
  return std::error_code(error, std::generic_category()).message();
}

// A folder we may not write (or a full one) only keeps us from making the file.
bool cannot_make(int error) {
  return error == EACCES || error == EPERM || error == EROFS || error == ENOSPC || error == EDQUOT;
}

}  // namespace

FileLock FileLock::take(const std::filesystem::path& path) {
  // No following a link, and O_NONBLOCK so that a FIFO put here is refused below, never waited on.
  constexpr int common = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | common, 0644);
  const int create_error = errno;
  // A lock file another user made can still be locked through a read-only open.
  if (fd < 0 && cannot_make(create_error)) fd = ::open(path.c_str(), O_RDONLY | common);
  if (fd < 0) {
    if (cannot_make(create_error)) {
      return FileLock(State::unavailable, -1, path.string() + " cannot be made: " + errno_text(create_error));
    }
    throw std::runtime_error("cannot open the lock file " + path.string() + ": " + errno_text(create_error));
  }
  return lock_open_file(fd, path, "the lock file ");
}

FileLock FileLock::hold(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return FileLock(State::unavailable, -1, path.string() + " cannot be opened: " + errno_text(errno));
  return lock_open_file(fd, path, "");
}

FileLock FileLock::lock_open_file(int fd, const std::filesystem::path& path, const char* what) {
  FileLock lock(State::unavailable, fd, {});
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    throw std::runtime_error(what + path.string() + " is not a regular file");
  }
  int rc = 0;
  do {
    rc = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (rc != 0 && errno == EINTR);
  if (rc == 0) {
    lock.state_ = State::held;
  } else if (errno == EWOULDBLOCK) {
    lock.state_ = State::busy;
  } else {
    lock.reason_ = path.string() + " cannot be locked: " + errno_text(errno);
  }
  if (lock.state_ != State::held) {
    ::close(std::exchange(lock.fd_, -1));
  }
  // A lock is held exactly while its file is open: closing the descriptor is what releases it.
  BOINGY_ASSERT((lock.state_ == State::held) == (lock.fd_ >= 0));
  return lock;
}

FileLock::~FileLock() {
  if (fd_ >= 0) ::close(fd_);  // closing the only descriptor releases the lock
}

FileLock::FileLock(FileLock&& other) noexcept
    : state_(other.state_), fd_(std::exchange(other.fd_, -1)), reason_(std::move(other.reason_)) {
  other.state_ = State::unavailable;
}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    state_ = std::exchange(other.state_, State::unavailable);
    fd_ = std::exchange(other.fd_, -1);
    reason_ = std::move(other.reason_);
  }
  return *this;
}

}  // namespace boingy
