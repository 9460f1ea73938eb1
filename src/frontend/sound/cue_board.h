#pragma once

#include <bitset>
#include <string_view>
#include <vector>

#include "engine/look.h"

namespace boingy::frontend {

// Decides which cues a frame plays. The scene's `sounds` map messages to cues; every button press
// plays "button"; the hero starting to rise while the pointer is held plays "jump" (no message
// tells of a jump, so it is read off his body's velocity). A cue due several times in one frame
// plays once: a message forwarded on is heard again, and two coins in one frame sound as one.
class CueBoard {
 public:
  // Faster than this upwards, in world units per second, the hero is rising.
  static constexpr float kRising = 0.5f;

  explicit CueBoard(std::vector<SoundCue> sounds) : sounds_(std::move(sounds)) {}

  void heard(std::string_view message);
  void pressed() { due_.set(static_cast<std::size_t>(Cue::Button)); }
  // A cue the scene asks for (its press feedback).
  void play(Cue cue) { due_.set(static_cast<std::size_t>(cue)); }
  // The hero's vertical velocity after a frame, and whether the pointer was held in it.
  void hero(float vertical_velocity, bool held);

  // The cues due since the last call.
  std::bitset<kCueNames.size()> take();

 private:
  std::vector<SoundCue> sounds_;
  std::bitset<kCueNames.size()> due_;
  bool rising_ = false;
};

}  // namespace boingy::frontend
