#pragma once

#include <array>
#include <string>

namespace boingy {

// The game's settings beyond the scene: the five promo codes, in the order in which the code button
// tests them, the address of the game's social-network page (empty when none is set), and whether
// the window plays sound.
struct Settings {
  std::array<std::string, 5> promo_codes{"KXPEARLKX", "TUBERYTUB", "FLAKEFLAKE", "HJGFRUBYX", "WXQZ"};
  std::string social_url;
  bool sound = true;
  bool reduced_motion = false;
};

}  // namespace boingy
