/*
 * Ties SDL and SDL_ttf objects to unique_ptr types whose shared deleter picks the freeing call by
 * pointer type, and copies out SDL's error text.
 */
#pragma once

#include <memory>
#include <string>

#include <SDL.h>
#include <SDL_ttf.h>

namespace boingy::frontend {

// Owning handles for the SDL objects the front end makes, each freed by its own SDL function.
struct SdlDeleter {
  void operator()(SDL_Window* w) const { SDL_DestroyWindow(w); }
  void operator()(SDL_Renderer* r) const { SDL_DestroyRenderer(r); }
  void operator()(SDL_Texture* t) const { SDL_DestroyTexture(t); }
  void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
  // Must run before TTF_Quit, so no font handle may outlive the SDL_ttf session.
  void operator()(TTF_Font* f) const { TTF_CloseFont(f); }
  void operator()(SDL_GameController* c) const { SDL_GameControllerClose(c); }
};

using WindowHandle = std::unique_ptr<SDL_Window, SdlDeleter>;
using RendererHandle = std::unique_ptr<SDL_Renderer, SdlDeleter>;
using TextureHandle = std::unique_ptr<SDL_Texture, SdlDeleter>;
using SurfaceHandle = std::unique_ptr<SDL_Surface, SdlDeleter>;
using FontHandle = std::unique_ptr<TTF_Font, SdlDeleter>;
using ControllerHandle = std::unique_ptr<SDL_GameController, SdlDeleter>;

// Call it right after the failure: the returned copy stays as it was when a later error overwrites
// SDL's own buffer.
inline std::string sdl_error() {
  return SDL_GetError();
}

}  // namespace boingy::frontend
