#pragma once

#include <filesystem>

namespace boingy {

// The user's folder of one kind, as the XDG base directories name it: `$variable` when it is an
// absolute path, else the home folder ($HOME, else the password database's entry) joined with
// `under_home` (".local/share", ".config", ...). Relative when there is no home to be found.
std::filesystem::path user_folder(const char* variable, const char* under_home);

}  // namespace boingy
