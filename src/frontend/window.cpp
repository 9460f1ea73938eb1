#include "frontend/window.h"

#include <algorithm>

#include "frontend/sanitizers.h"
#include "frontend/window_manager.h"

#if defined(BOINGY_LEAK_CHECKED)
#include <dlfcn.h>
#include <link.h>
#endif

namespace boingy::frontend {

namespace {

#if defined(BOINGY_LEAK_CHECKED)
// The graphics driver SDL loads for the renderer (Mesa's, say) is unloaded again at SDL_Quit, and
// the memory it keeps for its whole life then looks leaked to LeakSanitizer, which cannot even name
// the module any more to suppress it. Keeping every library loaded so far resident until the
// process ends leaves that memory referenced, as it is in any build without the sanitizers.
void keep_loaded_libraries_resident() {
  dl_iterate_phdr(
      [](dl_phdr_info* info, std::size_t, void*) {
        if (info->dlpi_name != nullptr && info->dlpi_name[0] != '\0') {
          if (void* handle = dlopen(info->dlpi_name, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE)) dlclose(handle);
        }
        return 0;
      },
      nullptr);
}
#else
void keep_loaded_libraries_resident() {}
#endif

}  // namespace

std::unique_ptr<Window> Window::open(const View& view, const std::string& title, std::string& problem) {
  // The window starts at the logical size, or as much of it as fits the desktop at the same shape.
  int width = view.logical_width;
  int height = view.logical_height;
  SDL_Rect usable{};
  if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0) {
    // Window sizes are far below 2^24: exact as floats.
    const auto w = static_cast<float>(width);
    const auto h = static_cast<float>(height);
    const float fit = std::min({1.0f, 0.9f * static_cast<float>(usable.w) / w, 0.9f * static_cast<float>(usable.h) / h});
    width = std::max(1, static_cast<int>(w * fit));
    height = std::max(1, static_cast<int>(h * fit));
  }
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
#if defined(__EMSCRIPTEN__)
  // The browser's renderer is WebGL's, made on the canvas the window is: asked for at once, the
  // window is not made a second time by the renderer. The game draws in 2D alone, without a
  // depth buffer, which the browser would otherwise allocate for the whole canvas.
  flags |= SDL_WINDOW_OPENGL;
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
#endif
  WindowHandle window(SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags));
  if (!window) {
    problem = "the window cannot be opened: " + sdl_error();
    return nullptr;
  }
  RendererHandle renderer(SDL_CreateRenderer(window.get(), -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC));
  if (!renderer) renderer.reset(SDL_CreateRenderer(window.get(), -1, SDL_RENDERER_SOFTWARE));
  if (!renderer) {
    problem = "no renderer for the window: " + sdl_error();
    return nullptr;
  }
  keep_loaded_libraries_resident();
  SDL_RendererInfo info{};
  const bool vsync = SDL_GetRendererInfo(renderer.get(), &info) == 0 && (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
  return std::unique_ptr<Window>(new Window(std::move(window), std::move(renderer), view, vsync));
}

void Window::toggle_fullscreen() {
  SDL_Window* w = window_.get();
  if (covering_) {
    SDL_SetWindowSize(w, covering_->w, covering_->h);
    SDL_SetWindowPosition(w, covering_->x, covering_->y);
    SDL_SetWindowBordered(w, SDL_TRUE);
    covering_.reset();
    return;
  }
  const bool full = (SDL_GetWindowFlags(w) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  SDL_Rect display{};
  // SDL asks the window manager for full screen and then takes the window to be the display's size,
  // whether or not anyone made it so: without a manager the window kept its size while the game
  // drew for the display's. Sizing the window by hand is something a bare X server does at once,
  // and SDL hears the new size from it.
  if (!full && !window_manager_present(w) && SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(w)), &display) == 0) {
    SDL_Rect was{};
    SDL_GetWindowPosition(w, &was.x, &was.y);
    SDL_GetWindowSize(w, &was.w, &was.h);
    covering_ = was;
    SDL_SetWindowBordered(w, SDL_FALSE);
    SDL_SetWindowPosition(w, display.x, display.y);
    SDL_SetWindowSize(w, display.w, display.h);
    SDL_RaiseWindow(w);
    return;
  }
  SDL_SetWindowFullscreen(w, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

Screen Window::screen() const {
  int window_w = 0;
  int window_h = 0;
  int output_w = 0;
  int output_h = 0;
  SDL_GetWindowSize(window_.get(), &window_w, &window_h);
  if (SDL_GetRendererOutputSize(renderer_.get(), &output_w, &output_h) != 0 || output_w <= 0 || window_w <= 0) {
    output_w = window_w;
    output_h = window_h;
  }
  const float pixels_per_unit = window_w > 0 ? static_cast<float>(output_w) / static_cast<float>(window_w) : 1;
  const Vec2 design{static_cast<float>(view_.logical_width), static_cast<float>(view_.logical_height)};
  return fit_screen(output_w, output_h, design, pixels_per_unit, safe_);
}

}  // namespace boingy::frontend
