#pragma once

#include <SDL.h>

namespace boingy::frontend {

// Whether a window manager looks after the window: something that carries out SDL's requests for
// full screen. Only a bare X server has none; every other video system, a browser's included, is
// taken to have one.
bool window_manager_present(SDL_Window* window);

}  // namespace boingy::frontend
