// load_settings on any bytes: it may refuse the file with a FileError, and must never do anything
// else; a social address it accepts must be one the browser opener accepts too.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "fuzz_file.h"
#include "platform/browser.h"
#include "platform/file_error.h"
#include "platform/settings_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto& scratch = boingy_fuzz::Scratch::get();
  const auto path = scratch.write("settings.toml", data, size);
  try {
    const boingy::Settings settings = boingy::load_settings(path);
    if (!settings.social_url.empty() && !boingy::is_web_address(settings.social_url)) std::abort();
  } catch (const boingy::FileError&) {
  }
  scratch.clear();
  return 0;
}
