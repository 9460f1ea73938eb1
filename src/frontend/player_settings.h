#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace boingy::frontend {

// What the player sets in the game itself and expects to find again at the next launch: whether
// the sound is on, and how loud. Kept apart from the settings file (--settings), which the person
// who installs the game writes: on the desktop in ${XDG_CONFIG_HOME:-~/.config}/boingy/player.toml,
// in a browser in its local storage for the page's address (web/player_settings_place.cpp).
struct PlayerSettings {
  static constexpr int kMostVolume = 100;
  static constexpr int kVolumeStep = 10;
  bool sound = true;
  int volume = kMostVolume;  // per cent, 0 to kMostVolume
  friend bool operator==(const PlayerSettings&, const PlayerSettings&) = default;
};

// The text kept, TOML's plain form:
//   sound = true
//   volume = 80
// Reads it; a line that is neither a comment nor one of these keys with a value of its kind, or a
// volume outside 0 to 100, makes it damaged: null, with "WHERE: line N: REASON" in `problem`.
// A key left out keeps its default.
std::optional<PlayerSettings> parse_player_settings(std::string_view text, const std::string& where, std::string& problem);
std::string player_settings_text(const PlayerSettings& settings);

// The platform's place for them. load() gives the defaults when nothing is kept yet, and when
// what is kept is damaged, saying so once on stderr (the next save writes it afresh). save() writes
// all at once: a game killed while saving leaves the old settings or the new, never a mix; a
// failure is said on stderr, and the game goes on with the settings in memory.
PlayerSettings load_player_settings();
void save_player_settings(const PlayerSettings& settings);

}  // namespace boingy::frontend
