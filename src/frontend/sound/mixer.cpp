/*
 * Plays cues by summing their stored samples. start() points a voice at a cue's samples, mix()
 * moves it along them, and a null pointer marks a free voice.
 */
#include "frontend/sound/mixer.h"

#include <algorithm>

#include "frontend/sound/synth.h"

namespace boingy::frontend {

Mixer::Mixer(int rate, bool with_cues) {
  if (!with_cues) return;
  for (std::size_t i = 0; i < cues_.size(); ++i) cues_[i] = synthesize(static_cast<Cue>(i), rate);
}

void Mixer::set_cue(Cue cue, std::vector<float> samples) {
  // Voices point at this vector, so a shorter one put here in mid-play could make size() - at wrap
  // around.
  cues_[static_cast<std::size_t>(cue)] = std::move(samples);
}

void Mixer::start(Cue cue) {
  const std::vector<float>& samples = cues_[static_cast<std::size_t>(cue)];
  if (samples.empty()) return;
  Voice* chosen = &voices_[0];
  std::size_t least_left = static_cast<std::size_t>(-1);
  for (Voice& v : voices_) {
    if (v.samples == nullptr) {
      chosen = &v;
      break;
    }
    const std::size_t left = v.samples->size() - v.at;
    if (left < least_left) {
      least_left = left;
      chosen = &v;
    }
  }
  *chosen = {&samples, 0};
}

void Mixer::stop_all() {
  voices_.fill({});
}

void Mixer::mix(float* out, std::size_t frames) {
  std::fill(out, out + frames, 0.0f);
  for (Voice& v : voices_) {
    if (v.samples == nullptr) continue;
    const std::size_t n = std::min(frames, v.samples->size() - v.at);
    const float* from = v.samples->data() + v.at;
    for (std::size_t i = 0; i < n; ++i) out[i] += from[i];
    v.at += n;
    // Freed on its last sample, so a busy voice has at least one left.
    if (v.at >= v.samples->size()) v = {};
  }
  // Clamped only after the sum and gain: two samples of 0.8 at gain 0.5 give 0.8, unclipped.
  for (std::size_t i = 0; i < frames; ++i) out[i] = std::clamp(out[i] * gain_, -1.0f, 1.0f);
}

std::size_t Mixer::playing() const {
  return static_cast<std::size_t>(
      std::count_if(voices_.begin(), voices_.end(), [](const Voice& v) { return v.samples != nullptr; }));
}

}  // namespace boingy::frontend
