/*
 * Collects due cues as bits, from messages and the hero's motion, until take() returns and clears
 * them.
 */
#include "frontend/sound/cue_board.h"

namespace boingy::frontend {

void CueBoard::heard(std::string_view message) {
  for (const SoundCue& s : sounds_) {
    if (s.message == message) due_.set(static_cast<std::size_t>(s.cue));
  }
}

void CueBoard::hero(float vertical_velocity, bool held) {
  const bool rising = vertical_velocity > kRising;
  if (rising && !rising_ && held) due_.set(static_cast<std::size_t>(Cue::Jump));
  // Updated even when not held, so a press in mid-rise plays no jump.
  rising_ = rising;
}

std::bitset<kCueNames.size()> CueBoard::take() {
  const auto due = due_;
  due_.reset();
  return due;
}

}  // namespace boingy::frontend
