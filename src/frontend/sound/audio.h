#pragma once

#include <memory>

#include <SDL.h>

#include "engine/look.h"
#include "frontend/sound/mixer.h"

namespace boingy::frontend {

// The sound output: SDL's audio device, fed by its own callback from a Mixer. When no device opens
// the game runs silently, and says so once. Silent until open()ed: cues played before are dropped.
class Audio {
 public:
  explicit Audio(bool muted) : muted_(muted) {}
  // Opens the device, once, with every cue synthesized; later calls do nothing.
  void open();
  // The same in pieces, for a platform that each would hold up: open_device() opens the device
  // (once) with no cue synthesized, then each call of make_cue() synthesizes one; false once they
  // are all made, or when no device opened. A cue not made yet is not heard.
  void open_device();
  bool make_cue();
  ~Audio();
  Audio(const Audio&) = delete;
  Audio& operator=(const Audio&) = delete;

  void play(Cue cue);
  void set_muted(bool muted);
  bool muted() const { return muted_; }
  // The loudness, in per cent of the synthesized cues' (0 to 100), heard on a curve that the ear
  // takes as even steps. Kept for a device opened later.
  void set_volume(int percent);

 private:
  static void SDLCALL fill(void* self, Uint8* stream, int bytes);

  SDL_AudioDeviceID device_ = 0;
  std::unique_ptr<Mixer> mixer_;
  int rate_ = 0;  // the device's
  std::size_t cues_made_ = 0;
  bool muted_;
  float gain_ = 1;
  bool opened_ = false;
  bool owns_subsystem_ = false;
};

}  // namespace boingy::frontend
