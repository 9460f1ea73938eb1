#pragma once

#include <filesystem>

#include "scene/settings.h"

namespace boingy {

// Reads a TOML settings file. Absent keys keep their defaults. Throws FileError naming the file,
// the place (a key, or a line and column) and the reason for a file that cannot be read or parsed,
// an unknown key, a value of the wrong kind, a `promo_codes` array that is not exactly five
// strings, or a `social_url` that is not an http or https address.
Settings load_settings(const std::filesystem::path& path);

}  // namespace boingy
