#pragma once

#include <memory>

#include <SDL.h>

#include "engine/look.h"
#include "frontend/mixer.h"

namespace boingy::frontend {

// The sound output: SDL's audio device, fed by its own callback from a Mixer. When no device opens
// the game runs silently, and says so once. Silent until open()ed: cues played before are dropped.
class Audio {
 public:
  explicit Audio(bool muted) : muted_(muted) {}
  // Opens the device, once; later calls do nothing.
  void open();
  ~Audio();
  Audio(const Audio&) = delete;
  Audio& operator=(const Audio&) = delete;

  void play(Cue cue);
  void toggle_mute();
  bool muted() const { return muted_; }

 private:
  static void SDLCALL fill(void* self, Uint8* stream, int bytes);

  SDL_AudioDeviceID device_ = 0;
  std::unique_ptr<Mixer> mixer_;
  bool muted_;
  bool opened_ = false;
  bool owns_subsystem_ = false;
};

}  // namespace boingy::frontend
