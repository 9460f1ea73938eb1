#pragma once

#include <array>
#include <cstddef>
#include <vector>

#include "engine/look.h"

namespace boingy::frontend {

// Sums the cues that are playing into the audio device's buffer. Every cue is synthesized once, up
// front; starting one only points a voice at its samples, so nothing is allocated while playing.
class Mixer {
 public:
  explicit Mixer(int rate);

  // Starts `cue`; when every voice is busy, the one nearest its end gives way.
  void start(Cue cue);
  void stop_all();
  // Fills `frames` mono samples, clipped to -1..1.
  void mix(float* out, std::size_t frames);

  std::size_t playing() const;

 private:
  struct Voice {
    const std::vector<float>* samples = nullptr;
    std::size_t at = 0;
  };
  static constexpr std::size_t kVoices = 8;

  std::array<std::vector<float>, kCueNames.size()> cues_;
  std::array<Voice, kVoices> voices_{};
};

}  // namespace boingy::frontend
