#pragma once

#include <array>
#include <cstddef>
#include <vector>

#include "engine/look.h"

namespace boingy::frontend {

// Sums the cues that are playing into the audio device's buffer. Every cue is synthesized once,
// before it is played; starting one only points a voice at its samples, so nothing is allocated
// while playing.
class Mixer {
 public:
  // `with_cues`: every cue synthesized at `rate` now; else none yet, each given by set_cue.
  explicit Mixer(int rate, bool with_cues = true);

  // A cue's samples (synthesize), for a mixer made without them; before any voice plays it.
  void set_cue(Cue cue, std::vector<float> samples);
  // Starts `cue`; when every voice is busy, the one nearest its end gives way. A cue with no
  // samples yet is not heard.
  void start(Cue cue);
  void stop_all();
  // How loud the mix is: each sample times `gain`, 0 (silent) to 1 (as synthesized).
  void set_gain(float gain) { gain_ = gain; }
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
  float gain_ = 1;
};

}  // namespace boingy::frontend
