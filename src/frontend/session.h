#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "engine/log.h"
#include "frontend/draw/painter.h"
#include "frontend/game.h"
#include "frontend/play.h"
#include "frontend/sound/sound.h"
#include "frontend/window.h"
#include "platform/browser.h"
#include "platform/calendar.h"
#include "platform/store.h"
#include "scene/component_type.h"
#include "scene/settings.h"

namespace boingy::frontend {

// SDL and its libraries for the time the window is open.
class SdlSession {
 public:
  SdlSession();
  ~SdlSession();
  SdlSession(const SdlSession&) = delete;
  SdlSession& operator=(const SdlSession&) = delete;
  const std::string& problem() const { return problem_; }

 private:
  std::string problem_;
};

// Everything `boingy play` runs on, made at once and owned together: the log, the settings, the
// store, the device services, the scene, SDL, the window, the sound, the fonts and the game. One
// frame per call of frame(), which returns, so that the desktop's plain loop and the browser's
// animation callback (which comes back after the caller's stack is gone) drive the same game.
class PlaySession {
 public:
  // Opens it all. On failure returns null and sets `exit_code` (1: the store cannot be opened or
  // no window can be had; 2: a scene or settings file that is not valid), with the reason on stderr.
  static std::unique_ptr<PlaySession> open(const PlayOptions& options, const Registry& registry, int& exit_code);
  // Closes the window, then the scene, then the store, whose last save waits `store_wait` at most
  // for another program's lock; returns what it could not write, if anything (PrefStore::close).
  std::optional<std::string> close(std::chrono::milliseconds store_wait = PrefStore::kQuitWait);
  // close()s, and says on stderr what could not be saved.
  ~PlaySession();
  PlaySession(const PlaySession&) = delete;
  PlaySession& operator=(const PlaySession&) = delete;

  // Runs one frame; false once the player has closed the window (nothing was run then).
  bool frame() { return game_->frame(); }
  const Window& window() const { return *window_; }
  Window& window() { return *window_; }
  const Game& game() const { return *game_; }
  Game& game() { return *game_; }
  Scene& scene() const { return *scene_; }
  // Shows the window's icon, opens the sound's device and starts the pads when
  // PlayOptions::finish_later left them (else does nothing).
  void finish_opening() {
    while (finish_opening_piece()) {
    }
  }
  // The same a piece at a time, between frames, each of which a piece holds up while it lasts: the
  // end of the store's opening (PrefStore::finish_opening: its backup, or the making of a first
  // store), the icon, the sound's device, then each cue's samples, then the pads. True while there
  // is more to do.
  bool finish_opening_piece();

 private:
  PlaySession() = default;

  // In the order they are made; they are undone the other way round.
  Log log_;
  Settings settings_;
  std::unique_ptr<PrefStore> store_;
  SystemCalendar calendar_;
  std::unique_ptr<SystemBrowser> browser_;
  std::unique_ptr<Scene> scene_;
  std::unique_ptr<SdlSession> sdl_;
  std::unique_ptr<Window> window_;
  std::unique_ptr<Audio> audio_;
  std::unique_ptr<FontLibrary> fonts_;
  std::unique_ptr<Game> game_;
  bool icon_shown_ = false;  // by finish_opening_piece
  bool device_opened_ = false;
};

}  // namespace boingy::frontend
