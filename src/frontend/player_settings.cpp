/*
 * Turns the player's sound settings into a short text and reads such a text back. Reading cuts the
 * text into lines, counts them for the messages, and lets a helper apply each one to a settings
 * object that starts at the defaults, so a key given twice takes its last value. The first faulty
 * line ends the reading with no settings at all, never a half-read set.
 */
#include "frontend/player_settings.h"

#include <charconv>

namespace boingy::frontend {

namespace {

std::string_view trimmed(std::string_view s) {
  const auto first = s.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  const auto last = s.find_last_not_of(" \t\r");
  return s.substr(first, last - first + 1);
}

// A problem with the line, or nothing when it is read into `settings`.
std::optional<std::string> read_line(std::string_view line, PlayerSettings& settings) {
  // Cuts at the first '#', wherever it stands: "volume = 80 # quiet" is read as "volume = 80", and
  // a line that is only a comment becomes empty and passes.
  if (const auto hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
  line = trimmed(line);
  if (line.empty()) return std::nullopt;
  const auto equals = line.find('=');
  if (equals == std::string_view::npos) return "expected KEY = VALUE, found \"" + std::string(line) + "\"";
  const std::string_view key = trimmed(line.substr(0, equals));
  const std::string_view value = trimmed(line.substr(equals + 1));
  if (key == "sound") {
    if (value != "true" && value != "false") return "sound is true or false, not \"" + std::string(value) + "\"";
    settings.sound = value == "true";
    return std::nullopt;
  }
  if (key == "volume") {
    int volume = -1;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), volume);
    // from_chars stops at the first character it cannot use, so the end is checked too: "80%"
    // gives 80 but is refused for what follows. An empty value fails in from_chars itself; "-5"
    // parses and fails the range.
    if (error != std::errc() || end != value.data() + value.size() || volume < 0 || volume > PlayerSettings::kMostVolume) {
      return "volume is a whole number from 0 to 100, not \"" + std::string(value) + "\"";
    }
    settings.volume = volume;
    return std::nullopt;
  }
  return "unknown key \"" + std::string(key) + "\" (sound, volume)";
}

}  // namespace

std::optional<PlayerSettings> parse_player_settings(std::string_view text, const std::string& where, std::string& problem) {
  PlayerSettings settings;
  int number = 0;
  while (!text.empty()) {
    ++number;
    const auto end = text.find('\n');
    // With no newline left, `end` is npos and substr takes all the rest, so a last line without
    // one is still read.
    const std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (line.find('\0') != std::string_view::npos) {
      problem = where + ": line " + std::to_string(number) + ": it holds a NUL byte: not a text file";
      return std::nullopt;
    }
    if (const std::optional<std::string> fault = read_line(line, settings)) {
      problem = where + ": line " + std::to_string(number) + ": " + *fault;
      return std::nullopt;
    }
  }
  return settings;
}

std::string player_settings_text(const PlayerSettings& settings) {
  return "# Kept by the game: M and the sound button turn the sound off and on, - and + set its volume.\n"
         "sound = " +
         std::string(settings.sound ? "true" : "false") + "\nvolume = " + std::to_string(settings.volume) + "\n";
}

}  // namespace boingy::frontend
