#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "platform/store.h"
#include "scene/component_type.h"

namespace boingy::frontend {

struct PlayOptions {
  // Without a scene, assets/scenes/main.json: from the current directory, else from the folder
  // above the executable's.
  std::optional<std::filesystem::path> scene;
  // Without a store, default_store_path().
  std::optional<std::filesystem::path> store;
  std::optional<std::filesystem::path> settings;
  // How the store journals, and what follows each commit: the platform's choice.
  StoreOptions store_options;
  // Quit after this many frames, as if the window had been closed (start-up benchmarks).
  std::optional<int> frames;
  // The window's title: the game's name, which the app gives.
  std::string title;
  // The window's icon, the sound's device and the game pads left until
  // PlaySession::finish_opening(): both loops, the desktop's and the web's, start them after the
  // first frame, which they would otherwise hold up (and a page is silent until touched anyway).
  bool finish_later = false;
  // Sprites' textures made only when the platform has time for them (Game::prepare_sprites: the
  // browser's idle time between frames), not in each frame's share.
  bool sprites_when_idle = false;
};

// `boingy play`: the game in a window until the player closes it. Returns the exit code: 0 closed,
// 1 the store cannot be opened or no window can be had, 2 a scene or settings file that is not valid.
// The desktop's loop returns when the window closes; the browser's (web/play.cpp) returns at once
// and leaves the page's animation frames to run the game.
int play(const PlayOptions& options, const Registry& registry);

}  // namespace boingy::frontend
