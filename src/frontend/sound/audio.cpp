#include "frontend/sound/audio.h"

#include <algorithm>
#include <iostream>
#include <vector>

#include "frontend/sound/synth.h"

namespace boingy::frontend {

void Audio::open() {
  if (opened_) return;
  open_device();
  while (make_cue()) {
  }
}

bool Audio::make_cue() {
  if (device_ == 0 || cues_made_ == kCueNames.size()) return false;
  const auto cue = static_cast<Cue>(cues_made_++);
  std::vector<float> samples = synthesize(cue, rate_);
  // The callback runs on SDL's audio thread: the mixer changes only under the device's lock.
  SDL_LockAudioDevice(device_);
  mixer_->set_cue(cue, std::move(samples));
  SDL_UnlockAudioDevice(device_);
  return cues_made_ < kCueNames.size();
}

void Audio::open_device() {
  if (opened_) return;
  opened_ = true;
  if (SDL_WasInit(SDL_INIT_AUDIO) == 0) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      std::cerr << "boingy: no sound (" << SDL_GetError() << "); playing silently\n";
      return;
    }
    owns_subsystem_ = true;
  }
  SDL_AudioSpec want{};
  want.freq = 44100;
  want.format = AUDIO_F32SYS;
  want.channels = 1;
  want.samples = 512;  // about 12 ms: a jump is heard with the jump
  want.callback = &Audio::fill;
  want.userdata = this;
  SDL_AudioSpec have{};
  // Only the rate may differ from what is asked; SDL converts anything else for the device.
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (device_ == 0) {
    std::cerr << "boingy: no sound device opens (" << SDL_GetError() << "); playing silently\n";
    return;
  }
  rate_ = have.freq;
  mixer_ = std::make_unique<Mixer>(have.freq, false);
  mixer_->set_gain(gain_);
  SDL_PauseAudioDevice(device_, 0);
}

Audio::~Audio() {
  if (device_ != 0) SDL_CloseAudioDevice(device_);
  if (owns_subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SDLCALL Audio::fill(void* self, Uint8* stream, int bytes) {
  static_cast<Audio*>(self)->mixer_->mix(reinterpret_cast<float*>(stream), static_cast<std::size_t>(bytes) / sizeof(float));
}

void Audio::play(Cue cue) {
  if (device_ == 0 || muted_) return;
  // The callback runs on SDL's audio thread: the voices change only under the device's lock.
  SDL_LockAudioDevice(device_);
  mixer_->start(cue);
  SDL_UnlockAudioDevice(device_);
}

void Audio::set_muted(bool muted) {
  muted_ = muted;
  if (device_ == 0 || !muted_) return;
  SDL_LockAudioDevice(device_);
  mixer_->stop_all();
  SDL_UnlockAudioDevice(device_);
}

void Audio::set_volume(int percent) {
  const float share = static_cast<float>(std::clamp(percent, 0, 100)) / 100.0f;
  gain_ = share * share;
  if (device_ == 0) return;
  SDL_LockAudioDevice(device_);
  mixer_->set_gain(gain_);
  SDL_UnlockAudioDevice(device_);
}

}  // namespace boingy::frontend
