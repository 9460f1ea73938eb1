#pragma once

#include <memory>
#include <optional>
#include <string>

#include <SDL.h>

#include "engine/look.h"
#include "frontend/layout/layout.h"
#include "frontend/sdl_handles.h"

namespace boingy::frontend {

// The game's window and its renderer: resizable, the view's logical screen fitted to cover it
// (fit_screen: a window of another shape shows more of the world, never bars), presented in step
// with the display when the renderer can.
class Window {
 public:
  // Opens the window titled `title`; on failure returns null and sets `problem`.
  static std::unique_ptr<Window> open(const View& view, const std::string& title, std::string& problem);

  SDL_Window* sdl() const { return window_.get(); }
  SDL_Renderer* renderer() const { return renderer_.get(); }
  // Full screen and back. With no window manager to carry out SDL's request (a bare X server), the
  // window itself is moved over the whole display, and back to where it was.
  void toggle_fullscreen();
  bool minimized() const { return (SDL_GetWindowFlags(window_.get()) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) != 0; }
  // Whether presenting waits for the display; without it the desktop loop paces itself.
  bool vsync() const { return vsync_; }
  // The logical screen as it covers the window now: from the renderer's output size at this
  // moment, and the safe area.
  Screen screen() const;
  // Where the system covers the window's edges (a phone's notch), in window units; none by default.
  void set_safe_area(Insets safe) { safe_ = safe; }

 private:
  Window(WindowHandle window, RendererHandle renderer, const View& view, bool vsync)
      : window_(std::move(window)), renderer_(std::move(renderer)), view_(view), vsync_(vsync) {}

  WindowHandle window_;
  RendererHandle renderer_;
  View view_;
  bool vsync_;
  Insets safe_;
  // Set while the window covers the display by itself: where it was before.
  std::optional<SDL_Rect> covering_;
};

}  // namespace boingy::frontend
