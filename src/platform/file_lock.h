#pragma once

#include <filesystem>
#include <string>

namespace boingy {

// An exclusive lock that one process holds on a lock file (flock) for as long as this object
// lives. The kernel drops it when the process ends, however it ends, so a crash leaves no stale
// lock; the file itself stays (removing it would let a second process lock a new file while the
// first still holds the old one). A web build has one process per page and flock does nothing.
class FileLock {
 public:
  enum class State {
    held,         // this object holds the lock
    busy,         // another open of the file holds it (another process, or another store here)
    unavailable,  // the lock file cannot be made or locked (a folder we may not write): reason()
  };

  // Creates `path` empty when it is absent and tries once, without waiting, to lock it. Throws
  // std::runtime_error naming the path when something other than a regular file is there.
  static FileLock take(const std::filesystem::path& path);
  // Tries once, without waiting, to lock the regular file at `path` itself, which must exist: the
  // lock is then the file's, whatever name it is opened by (a hard link is the same file). A path
  // that cannot be opened is `unavailable`; a FIFO is refused like anything else that is not a
  // regular file, never waited on. Only flock is taken, so a database's own POSIX locks on the
  // same file are left alone (but its descriptor must stay open while the database is, as
  // closing any descriptor of a file drops this process's POSIX locks on it).
  static FileLock hold(const std::filesystem::path& path);

  FileLock() = default;
  ~FileLock();
  FileLock(FileLock&& other) noexcept;
  FileLock& operator=(FileLock&& other) noexcept;
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  State state() const { return state_; }
  const std::string& reason() const { return reason_; }

 private:
  FileLock(State state, int fd, std::string reason) : state_(state), fd_(fd), reason_(std::move(reason)) {}
  // Locks the open regular file `fd`, named `path`, and keeps it only when held.
  static FileLock lock_open_file(int fd, const std::filesystem::path& path, const char* what);

  State state_ = State::unavailable;
  int fd_ = -1;
  std::string reason_;
};

}  // namespace boingy
