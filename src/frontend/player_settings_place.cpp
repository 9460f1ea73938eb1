// The desktop's place for the player's settings: ${XDG_CONFIG_HOME:-~/.config}/boingy/player.toml.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <vector>

#include "frontend/player_settings.h"
#include "platform/user_folder.h"

namespace boingy::frontend {

namespace {

namespace fs = std::filesystem;

// The most a kept file may hold: a few lines are written; anything far larger is not ours.
constexpr std::uintmax_t kMostBytes = 64 * 1024;

fs::path settings_path() {
  return user_folder("XDG_CONFIG_HOME", ".config") / "boingy" / "player.toml";
}

// Writes all of `text` to `fd` and flushes it to the disk; the reason on failure.
std::string write_synced(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return std::strerror(errno);
    done += static_cast<std::size_t>(n);
  }
  if (::fsync(fd) != 0) return std::strerror(errno);
  return "";
}

}  // namespace

PlayerSettings load_player_settings() {
  const fs::path path = settings_path();
  std::error_code error;
  if (!fs::exists(path, error)) return {};
  const auto ignored = [&](const std::string& problem) {
    std::cerr << "boingy: " << problem << "; the sound starts as set by default, and the next change is kept afresh\n";
    return PlayerSettings{};
  };
  if (!fs::is_regular_file(path, error)) return ignored(path.string() + ": not a file");
  if (fs::file_size(path, error) > kMostBytes) return ignored(path.string() + ": over 64 KiB: not a settings file of the game's");
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  if (!in && !in.eof()) return ignored(path.string() + ": cannot be read");
  std::string problem;
  const std::optional<PlayerSettings> settings = parse_player_settings(text.str(), path.string(), problem);
  return settings ? *settings : ignored(problem);
}

void save_player_settings(const PlayerSettings& settings) {
  const fs::path path = settings_path();
  const fs::path temporary = fs::path(path).concat(".new");
  const auto failed = [&](const std::string& reason) {
    std::cerr << "boingy: " << path.string() << ": the sound settings cannot be kept: " << reason << '\n';
  };
  std::error_code error;
  fs::create_directories(path.parent_path(), error);
  if (error) return failed(error.message());
  // A new file, then one rename over the old: a game that dies on the way leaves one or the other.
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0) return failed(std::strerror(errno));
  const std::string problem = write_synced(fd, player_settings_text(settings));
  ::close(fd);
  if (!problem.empty() || ::rename(temporary.c_str(), path.c_str()) != 0) {
    const std::string reason = problem.empty() ? std::strerror(errno) : problem;
    ::unlink(temporary.c_str());
    return failed(reason);
  }
  // The rename itself is on the disk once the folder is.
  if (const int dir = ::open(path.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
}

}  // namespace boingy::frontend
