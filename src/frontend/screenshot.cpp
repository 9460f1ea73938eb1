#include "frontend/screenshot.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include "frontend/painter.h"
#include "frontend/sprite_budget.h"

namespace boingy::frontend {

namespace {

// SDL, SDL_ttf and SDL_image for one screenshot, shut down again after it unless they were running
// before (SDL_Quit also frees the hints set here).
class HeadlessSession {
 public:
  HeadlessSession() {
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
      // No window is ever made, but nothing may reach for a display either.
      SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "dummy", SDL_HINT_OVERRIDE);
      if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        problem_ = "SDL cannot start: " + sdl_error();
        return;
      }
      owns_sdl_ = true;
      IMG_Init(IMG_INIT_PNG);
    }
    if (TTF_WasInit() == 0) {
      if (TTF_Init() != 0) {
        problem_ = std::string("the font renderer cannot start: ") + TTF_GetError();
        return;
      }
      owns_ttf_ = true;
    }
  }
  ~HeadlessSession() {
    if (owns_ttf_) TTF_Quit();
    if (owns_sdl_) {
      IMG_Quit();
      SDL_Quit();
    }
  }
  HeadlessSession(const HeadlessSession&) = delete;
  HeadlessSession& operator=(const HeadlessSession&) = delete;

  const std::optional<std::string>& problem() const { return problem_; }

 private:
  bool owns_sdl_ = false;
  bool owns_ttf_ = false;
  std::optional<std::string> problem_;
};

std::optional<std::string> draw_and_save(Scene& scene, const std::filesystem::path& path) {
  const View& view = scene.view();
  SurfaceHandle surface(
      SDL_CreateRGBSurfaceWithFormat(0, view.logical_width, view.logical_height, 32, SDL_PIXELFORMAT_ARGB8888));
  if (!surface) return "no surface of " + std::to_string(view.logical_width) + "x" + std::to_string(view.logical_height) + ": " + sdl_error();
  RendererHandle renderer(SDL_CreateSoftwareRenderer(surface.get()));
  if (!renderer) return "no software renderer: " + sdl_error();
  FontLibrary fonts;
  // The screen at the view's own shape: a screenshot is the scene as it was laid out.
  const Screen screen = design_screen(view);
  Painter painter(renderer.get(), scene, fonts, screen);
  // Every sprite shown, however long its raster takes (a raster past its limit fails first).
  painter.prepare_shown(scene, screen, 2 * kRasterSeconds);
  painter.draw(scene, screen, nullptr);
  // The renderer batches its drawing; the surface holds the frame only once the batch is flushed.
  SDL_RenderFlush(renderer.get());
  if (IMG_SavePNG(surface.get(), path.c_str()) != 0) return std::string("cannot be written: ") + IMG_GetError();
  return std::nullopt;
}

}  // namespace

std::optional<std::string> take_screenshot(Scene& scene, const std::filesystem::path& path) {
  HeadlessSession session;
  if (session.problem()) return session.problem();
  return draw_and_save(scene, path);
}

}  // namespace boingy::frontend
