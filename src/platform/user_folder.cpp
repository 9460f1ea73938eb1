/*
 * Picks a per-user folder from the first source that answers: the given variable, then HOME, then
 * the password database, consulted only when HOME is unset or empty.
 */
#include "platform/user_folder.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace boingy {

std::filesystem::path user_folder(const char* variable, const char* under_home) {
  namespace fs = std::filesystem;
  const char* set = std::getenv(variable);
  if (set != nullptr && fs::path(set).is_absolute()) return fs::path(set);
  std::string home;
  if (const char* env = std::getenv("HOME"); env != nullptr && *env != '\0') {
    home = env;
  } else {
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    // pw_dir points into buffer, so it is copied while buffer lives; a failed lookup leaves home
    // empty.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr) home = found->pw_dir;
  }
  return fs::path(home) / under_home;
}

}  // namespace boingy
