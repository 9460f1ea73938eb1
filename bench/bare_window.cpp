// The baseline of the window start-up benchmark: the least a game of this kind does before its first
// frame, with bare SDL calls. It starts SDL, SDL_ttf and SDL_image as the game does, opens a
// window of the same size with the same renderer, makes a Box2D world with one body, rasterizes one
// SVG at the size it is drawn, renders one text with the font fontconfig finds, draws them both,
// presents once, says so on stderr and quits.
//
//   bare_window SVG WIDTH HEIGHT
#include <box2d/box2d.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

namespace {

int fail(const char* what) {
  std::fprintf(stderr, "bare_window: %s: %s\n", what, SDL_GetError());
  return 1;
}

std::string font_file(const char* family) {
  FcConfig* config = FcInitLoadConfigAndFonts();
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
  FcConfigSubstitute(config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* found = FcFontMatch(config, pattern, &result);
  FcPatternDestroy(pattern);
  std::string file;
  FcChar8* value = nullptr;
  if (found != nullptr && FcPatternGetString(found, FC_FILE, 0, &value) == FcResultMatch)
    file = reinterpret_cast<const char*>(value);
  if (found != nullptr) FcPatternDestroy(found);
  FcConfigDestroy(config);
  return file;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: bare_window SVG WIDTH HEIGHT\n");
    return 2;
  }
  const int sprite_w = std::atoi(argv[2]);
  const int sprite_h = std::atoi(argv[3]);
  constexpr int kLogicalW = 1280;
  constexpr int kLogicalH = 720;

  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return fail("SDL_Init");
  if (TTF_Init() != 0) return fail("TTF_Init");
  IMG_Init(IMG_INIT_PNG);

  int width = kLogicalW;
  int height = kLogicalH;
  SDL_Rect usable{};
  if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0) {
    // Window sizes are far below 2^24: exact as floats.
    const auto w = static_cast<float>(width);
    const auto h = static_cast<float>(height);
    const float fit = std::min({1.0f, 0.9f * static_cast<float>(usable.w) / w, 0.9f * static_cast<float>(usable.h) / h});
    width = std::max(1, static_cast<int>(w * fit));
    height = std::max(1, static_cast<int>(h * fit));
  }
  SDL_Window* window = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                        SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (window == nullptr) return fail("SDL_CreateWindow");
  SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  if (renderer == nullptr) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  if (renderer == nullptr) return fail("SDL_CreateRenderer");
  SDL_RenderSetLogicalSize(renderer, kLogicalW, kLogicalH);

  b2World world(b2Vec2(0, -9.81f));
  b2BodyDef body_def;
  body_def.type = b2_dynamicBody;
  b2Body* body = world.CreateBody(&body_def);
  b2PolygonShape box;
  box.SetAsBox(0.5f, 0.5f);
  body->CreateFixture(&box, 1);
  world.Step(0.02f, 8, 3);

  SDL_RWops* file = SDL_RWFromFile(argv[1], "rb");
  SDL_Surface* svg = file != nullptr ? IMG_LoadSizedSVG_RW(file, sprite_w, sprite_h) : nullptr;
  if (file != nullptr) SDL_RWclose(file);
  if (svg == nullptr) return fail(argv[1]);
  SDL_Texture* sprite = SDL_CreateTextureFromSurface(renderer, svg);
  SDL_FreeSurface(svg);

  const std::string font_path = font_file("DejaVu Sans");
  TTF_Font* font = TTF_OpenFont(font_path.c_str(), 32);
  if (font == nullptr) return fail("TTF_OpenFont");
  SDL_Surface* text_surface = TTF_RenderUTF8_Blended(font, "Boingy", SDL_Color{255, 255, 255, 255});
  if (text_surface == nullptr) return fail("TTF_RenderUTF8_Blended");
  SDL_Texture* text = SDL_CreateTextureFromSurface(renderer, text_surface);
  const SDL_Rect text_rect{100, 100, text_surface->w, text_surface->h};
  SDL_FreeSurface(text_surface);

  SDL_SetRenderDrawColor(renderer, 0x8e, 0xd6, 0xff, 255);
  SDL_RenderClear(renderer);
  const SDL_Rect sprite_rect{400, 300, sprite_w, sprite_h};
  SDL_RenderCopy(renderer, sprite, nullptr, &sprite_rect);
  SDL_RenderCopy(renderer, text, nullptr, &text_rect);
  SDL_RenderPresent(renderer);
  std::fprintf(stderr, "bare_window: the first frame is presented\n");

  SDL_DestroyTexture(text);
  TTF_CloseFont(font);
  SDL_DestroyTexture(sprite);
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  IMG_Quit();
  TTF_Quit();
  SDL_Quit();
  return 0;
}
