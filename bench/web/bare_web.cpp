// The web bench's baseline: the least a game of this kind does in a browser before its first frame,
// with bare SDL calls, built with the game's compiler, options and libraries. It starts SDL, SDL_ttf
// and SDL_image as the game does, opens its window (the page's canvas) with the same renderer
// (WebGL), rasterizes the hero's SVG, renders one line of text in the game's font, and draws them
// both in the browser's first animation frame, as the game draws its first; then it draws the same
// at every frame, each frame's work handed to the page (pre.js).
#include <cstdio>

#include <emscripten.h>

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

namespace {

// clang-format off
EM_JS(void, frame_done, (double work_ms), { Module["bareFrameDone"](work_ms); })
// clang-format on

// The sprite's drawn height in the canvas's pixels; its width keeps the SVG's proportions.
constexpr int kSpriteHeight = 240;

struct Bare {
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* sprite = nullptr;
  SDL_Rect sprite_rect{};
  SDL_Texture* text = nullptr;
  SDL_Rect text_rect{};
};

int fail(const char* what) {
  std::fprintf(stderr, "bare_web: %s: %s\n", what, SDL_GetError());
  return 1;
}

void frame(void* arg) {
  const auto* bare = static_cast<const Bare*>(arg);
  const double start = emscripten_get_now();
  SDL_Event event;
  while (SDL_PollEvent(&event) != 0) {
  }
  SDL_SetRenderDrawColor(bare->renderer, 0x8e, 0xd6, 0xff, 255);
  SDL_RenderClear(bare->renderer);
  SDL_RenderCopy(bare->renderer, bare->sprite, nullptr, &bare->sprite_rect);
  SDL_RenderCopy(bare->renderer, bare->text, nullptr, &bare->text_rect);
  SDL_RenderPresent(bare->renderer);
  frame_done(emscripten_get_now() - start);
}

}  // namespace

int main() {
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return fail("SDL_Init");
  if (TTF_Init() != 0) return fail("TTF_Init");
  IMG_Init(IMG_INIT_PNG);

  // The game's logical size; the page's canvas, sized by its CSS, decides the drawing buffer.
  SDL_Window* window = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1280, 720,
                                        SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (window == nullptr) return fail("SDL_CreateWindow");
  SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  if (renderer == nullptr) return fail("SDL_CreateRenderer");

  static Bare bare;
  bare.renderer = renderer;
  SDL_RWops* file = SDL_RWFromFile("/hero.svg", "rb");
  SDL_Surface* svg = file != nullptr ? IMG_LoadSizedSVG_RW(file, 0, kSpriteHeight) : nullptr;
  if (file != nullptr) SDL_RWclose(file);
  if (svg == nullptr) return fail("/hero.svg");
  bare.sprite = SDL_CreateTextureFromSurface(renderer, svg);
  bare.sprite_rect = {400, 300, svg->w, svg->h};
  SDL_FreeSurface(svg);

  TTF_Font* font = TTF_OpenFont("/font.ttf", 48);
  if (font == nullptr) return fail("/font.ttf");
  SDL_Surface* line = TTF_RenderUTF8_Blended(font, "Boingy", SDL_Color{255, 255, 255, 255});
  if (line == nullptr) return fail("TTF_RenderUTF8_Blended");
  bare.text = SDL_CreateTextureFromSurface(renderer, line);
  bare.text_rect = {100, 100, line->w, line->h};
  SDL_FreeSurface(line);
  if (bare.sprite == nullptr || bare.text == nullptr) return fail("SDL_CreateTextureFromSurface");

  // 0 frames a second: at the display's rate, the first at the browser's next animation frame.
  emscripten_set_main_loop_arg(frame, &bare, 0, 0);
  return 0;
}
