// The painter on an output larger than the logical screen, as a window of a high-density display
// or a phone's canvas gives it: SDL's software renderer on a surface, no display needed.
#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <SDL.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include "app/game_components.h"
#include "boingy_process.h"
#include "engine/log.h"
#include "engine/memory_store.h"
#include "engine/scene_loader.h"
#include "frontend/draw/painter.h"
#include "game_services.h"
#include "platform/calendar.h"

namespace {

namespace fs = std::filesystem;
using namespace boingy;
using namespace boingy::frontend;

// One white label of thin letters, 32 logical pixels high, in the middle of a black 320x180 screen.
constexpr const char* kScene = R"({
  "view": {"logical": [320, 180], "background": "#000000"},
  "objects": [
    {"name": "Hud", "look": {"screen": true}, "children": [
      {"name": "Label", "text": {"value": "iiii"}, "look": {"size": [200, 60], "text_size": 32, "text_color": "#ffffff"}}
    ]}
  ]})";

struct SurfaceFree {
  void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
struct RendererFree {
  void operator()(SDL_Renderer* r) const { SDL_DestroyRenderer(r); }
};

class PainterOnLargerOutput : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(SDL_Init(0), 0) << SDL_GetError();
    ASSERT_EQ(TTF_Init(), 0);
    dir_ = testing_support::make_temp_dir("boingy-painter");
    testing_support::write_file(dir_ / "s.json", kScene);
    scene_ = game_.load(dir_ / "s.json");
  }
  void TearDown() override {
    scene_.reset();
    TTF_Quit();
    SDL_Quit();
    fs::remove_all(dir_);
  }

  // Draws one frame on an output `factor` times the logical screen; the pixels' red channel.
  std::vector<int> draw_at(int factor, int& width, int& height) {
    width = 320 * factor;
    height = 180 * factor;
    std::unique_ptr<SDL_Surface, SurfaceFree> surface(
        SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888));
    std::unique_ptr<SDL_Renderer, RendererFree> renderer(SDL_CreateSoftwareRenderer(surface.get()));
    const Screen screen = fit_screen(width, height, {320, 180});
    FontLibrary fonts;
    Painter painter(renderer.get(), *scene_, fonts, screen);
    painter.draw(*scene_, screen, nullptr);
    SDL_RenderPresent(renderer.get());
    std::vector<int> red(static_cast<std::size_t>(width * height));
    for (int y = 0; y < height; ++y) {
      const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(surface->pixels) + y * surface->pitch);
      for (int x = 0; x < width; ++x) red[static_cast<std::size_t>(y * width + x)] = static_cast<int>((row[x] >> 16) & 0xff);
    }
    return red;
  }

  fs::path dir_;
  test::GameServices game_;
  std::unique_ptr<Scene> scene_;
};

// Scaled up from a texture of the logical size, every 3x3 block of the output would be one texel:
// rendered at the output's size, the letters' soft edges fall inside blocks too. (Scaled down, the
// same fault lost the dots of the i's in a window smaller than the logical screen.)
TEST_F(PainterOnLargerOutput, TextIsRenderedAtTheOutputsPixelsNotScaled) {
  int width = 0;
  int height = 0;
  const std::vector<int> red = draw_at(3, width, height);
  int inked = 0;
  int mixed_blocks = 0;
  for (int by = 0; by + 3 <= height; by += 3) {
    for (int bx = 0; bx + 3 <= width; bx += 3) {
      const int first = red[static_cast<std::size_t>(by * width + bx)];
      bool mixed = false;
      bool ink = false;
      for (int y = by; y < by + 3; ++y) {
        for (int x = bx; x < bx + 3; ++x) {
          const int v = red[static_cast<std::size_t>(y * width + x)];
          mixed = mixed || v != first;
          ink = ink || v > 0;
        }
      }
      inked += ink ? 1 : 0;
      mixed_blocks += mixed ? 1 : 0;
    }
  }
  ASSERT_GT(inked, 20) << "the label was not drawn";
  EXPECT_GT(mixed_blocks, inked / 4) << mixed_blocks << " of " << inked << " inked blocks are finer than a logical pixel";
}

// The letters take the same room on the screen whatever the output's size.
TEST_F(PainterOnLargerOutput, TextKeepsItsLogicalSize) {
  auto ink_rows = [](const std::vector<int>& red, int width, int height) {
    int top = height;
    int bottom = -1;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        if (red[static_cast<std::size_t>(y * width + x)] > 128) {
          top = std::min(top, y);
          bottom = std::max(bottom, y);
        }
      }
    }
    return std::pair<int, int>{top, bottom};
  };
  int w1 = 0, h1 = 0, w3 = 0, h3 = 0;
  const std::vector<int> once = draw_at(1, w1, h1);
  const std::vector<int> thrice = draw_at(3, w3, h3);
  const auto [top1, bottom1] = ink_rows(once, w1, h1);
  const auto [top3, bottom3] = ink_rows(thrice, w3, h3);
  ASSERT_LT(top1, bottom1);
  EXPECT_NEAR(top3 / 3.0, top1, 1.5);
  EXPECT_NEAR(bottom3 / 3.0, bottom1, 1.5);
}

}  // namespace
