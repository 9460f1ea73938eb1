// The web's place for the player's settings: the browser's local storage for the page's address,
// the same text as the desktop's file under one key. Local storage writes a value whole, so a
// page closed while saving keeps the old text or the new. A browser that refuses the storage (a
// private window, storage turned off) plays with the defaults and says so.
#include <iostream>
#include <string>

#include <emscripten.h>

#include "frontend/player_settings.h"

namespace boingy::frontend {

namespace {

constexpr const char* kKey = "boingy-player";

// (EM_JS ends in the brace of its own extern "C" block, so a semicolon after it would be an empty
// declaration.)
// The JavaScript of EM_JS is left as it is written: clang-format would break it.
// clang-format off
EM_JS(int, kept_length, (const char* key), {
  try {
    var text = localStorage.getItem(UTF8ToString(key));
    return text === null ? -1 : lengthBytesUTF8(text);
  } catch (e) {
    return -2;
  }
})
// clang-format on
// clang-format off
EM_JS(void, kept_copy, (const char* key, char* out, int size), {
  var text = "";
  try {
    text = localStorage.getItem(UTF8ToString(key)) || "";
  } catch (e) {
  }
  stringToUTF8(text, out, size);
})
// clang-format on
// clang-format off
EM_JS(int, keep, (const char* key, const char* text), {
  try {
    localStorage.setItem(UTF8ToString(key), UTF8ToString(text));
    return 1;
  } catch (e) {
    return 0;
  }
})
// clang-format on

constexpr int kMostBytes = 64 * 1024;

}  // namespace

PlayerSettings load_player_settings() {
  const int length = kept_length(kKey);
  if (length == -1) return {};
  const std::string where = std::string("the browser's local storage \"") + kKey + "\"";
  if (length < 0 || length > kMostBytes) {
    std::cerr << "boingy: " << where << (length < 0 ? " cannot be read" : " is over 64 KiB")
              << "; the sound starts as set by default\n";
    return {};
  }
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  kept_copy(kKey, text.data(), length + 1);
  text.resize(static_cast<std::size_t>(length));
  std::string problem;
  if (const std::optional<PlayerSettings> settings = parse_player_settings(text, where, problem)) return *settings;
  std::cerr << "boingy: " << problem << "; the sound starts as set by default, and the next change is kept afresh\n";
  return {};
}

void save_player_settings(const PlayerSettings& settings) {
  if (keep(kKey, player_settings_text(settings).c_str()) == 0) {
    std::cerr << "boingy: the browser's local storage refuses the sound settings; they last until the page is closed\n";
  }
}

}  // namespace boingy::frontend
