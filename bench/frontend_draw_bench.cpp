// A drawn frame of the shipped scene at 1280x720 with SDL's software renderer, against drawing
// the same textures into the same rectangles in the same order with bare SDL calls.
//
// As the runner's screenshot step draws: SDL's dummy video driver, a 1280x720 ARGB surface and a
// software renderer on it (the view's logical screen fitted to cover it, as the window does, should
// the scene's logical size differ). The scene is loaded with every game component and an in-memory store; one frame runs,
// the shown StartGame button is pressed when there is one, and 50 more frames run, so the frame
// drawn is one of a run in progress.
//
// BM_PaintFrame: the front end's Painter draws the frame (background, every shown object with a
// look in the draw list's order, its label) and the renderer is flushed.
// BM_BareSdlFrame: the draw calls that frame makes are worked out once beforehand, with textures
// made the same way from the same files (sprites and their mirrored copies, label texts, the disc
// circles are drawn with); each iteration clears, then sets each texture's tint and copies it
// into its rectangle (or fills a rectangle), and flushes. Both must leave the same pixels, or the benchmark fails.
// BM_PaintOverBareSdl runs both in every iteration and reports their ratio; the goal is at most 1.3.
#include <benchmark/benchmark.h>

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "bench_support.h"
#include "frontend/draw/fonts.h"
#include "frontend/draw/labels.h"
#include "frontend/draw/painter.h"
#include "frontend/layout/draw_list.h"
#include "frontend/sdl_handles.h"
#include "frontend/sprites/rasterizer.h"
#include "frontend/sprites/sprites.h"

namespace {

using namespace boingy;
using namespace boingy::frontend;
using Clock = std::chrono::steady_clock;

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr int kRunningFrames = 50;
// SDL for the whole run, headless.
struct Sdl {
  Sdl() {
    // The sprites' raster workers are the game's executable run again, not this benchmark's.
    set_raster_worker_program(BOINGY_EXE);
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "dummy", SDL_HINT_OVERRIDE);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0 || TTF_Init() != 0) std::abort();
    IMG_Init(IMG_INIT_PNG);
  }
  ~Sdl() {
    TTF_Quit();
    IMG_Quit();
    SDL_Quit();
  }
};

// One draw call of the bare frame.
struct Op {
  SDL_Texture* texture;  // null: a filled rectangle
  SDL_FRect dst;
  SDL_Color color;
  SDL_RendererFlip flip;
};

// The scene mid-run and a renderer on a 1280x720 surface.
struct Frame {
  bench::Game game;
  MemoryStore store;
  std::unique_ptr<Scene> scene;
  SurfaceHandle surface;
  RendererHandle renderer;
  FontLibrary fonts;
  Screen screen;
  std::size_t errors = 0;

  Frame() {
    scene = game.load(store);
    scene->run_frame(0.02);
    if (Object* start = bench::button_calling(*scene, "StartGame")) scene->press(*start);
    for (int i = 0; i < kRunningFrames; ++i) scene->run_frame(0.02);
    errors = bench::take_errors(game.log);
    surface.reset(SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_ARGB8888));
    renderer.reset(SDL_CreateSoftwareRenderer(surface.get()));
    if (!surface || !renderer) std::abort();
    const View& view = scene->view();
    screen = fit_screen(kWidth, kHeight, {static_cast<float>(view.logical_width), static_cast<float>(view.logical_height)});
  }

  std::vector<Uint32> pixels() const {
    const auto* p = static_cast<const Uint32*>(surface->pixels);
    return std::vector<Uint32>(p, p + static_cast<std::size_t>(surface->pitch / 4) * static_cast<std::size_t>(surface->h));
  }
};

// The same frame as the painter draws it, as a list of bare SDL calls, with its own textures.
class BareFrame {
 public:
  explicit BareFrame(Frame& f)
      : renderer_(f.renderer.get()),
        list_(*f.scene),
        sprites_(renderer_, list_, nullptr),
        labels_(renderer_, f.fonts, list_.items().size()),
        disc_(make_disc(renderer_)) {
    const View& view = f.scene->view();
    const Projection projection = list_.projection(view, f.screen);
    const Rect screen = projection.logical_screen();
    background_ = rgba(view.background);
    scale_ = f.screen.scale;
    fill_over_black_ = background_.a != 255;
    whole_ = {screen.x, screen.y, screen.w, screen.h};

    sprites_.update_shown(list_, projection, f.screen.scale, 30);
    const std::vector<Drawable>& items = list_.items();
    bool veiled = false;
    for (std::size_t i = 0; i < items.size(); ++i) {
      const Drawable& d = items[i];
      if (d.screen && !veiled) veiled = add_veil(view);
      if (!drawn_now(d)) continue;
      const Rect r = drawn_rect(d, projection);
      if (r.overlaps(screen)) add_body(d, r);
      if (d.object->text_label() != nullptr) add_label(i, d, r, projection);
    }
    if (!veiled) add_veil(view);
  }

  void draw() const {
    SDL_Renderer* r = renderer_;
    SDL_RenderSetScale(r, scale_, scale_);
    if (fill_over_black_) {
      SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
      SDL_RenderClear(r);
      SDL_SetRenderDrawColor(r, background_.r, background_.g, background_.b, background_.a);
      SDL_RenderFillRectF(r, &whole_);
    } else {
      SDL_SetRenderDrawColor(r, background_.r, background_.g, background_.b, background_.a);
      SDL_RenderClear(r);
    }
    for (const Op& op : ops_) {
      if (op.texture == nullptr) {
        SDL_SetRenderDrawColor(r, op.color.r, op.color.g, op.color.b, op.color.a);
        SDL_RenderFillRectF(r, &op.dst);
        continue;
      }
      SDL_SetTextureColorMod(op.texture, op.color.r, op.color.g, op.color.b);
      SDL_SetTextureAlphaMod(op.texture, op.color.a);
      if (op.flip == SDL_FLIP_NONE) SDL_RenderCopyF(r, op.texture, nullptr, &op.dst);
      else SDL_RenderCopyExF(r, op.texture, nullptr, &op.dst, 0, nullptr, op.flip);
    }
    SDL_RenderFlush(r);
  }

  std::size_t sprites = 0, mirrored_sprites = 0, shapes = 0, labels = 0;

 private:
  void add_body(const Drawable& d, const Rect& r) {
    const Look& look = *d.look;
    const SDL_FRect dst{r.x, r.y, r.w, r.h};
    SDL_Texture* sprite = look.sprite.empty() ? nullptr : sprites_.find(look.sprite);
    if (sprite != nullptr) {
      const Vec3 scale = d.object->world_scale();
      const int flip = (scale.x < 0 ? SDL_FLIP_HORIZONTAL : 0) | (scale.y < 0 ? SDL_FLIP_VERTICAL : 0);
      // The cache's mirrored copy where it keeps one, else the plain texture drawn mirrored.
      SDL_Texture* copy = flip == 0 ? nullptr : sprites_.find(look.sprite, flip);
      if (copy != nullptr) ops_.push_back({copy, dst, rgba(look.color), SDL_FLIP_NONE});
      else ops_.push_back({sprite, dst, rgba(look.color), static_cast<SDL_RendererFlip>(flip)});
      ++sprites;
      if (flip != 0) ++mirrored_sprites;
      return;
    }
    const bool lost_sprite = !look.sprite.empty();
    if (look.shape == Look::Shape::Circle && !lost_sprite && disc_) {
      ops_.push_back({disc_.get(), dst, rgba(look.color), SDL_FLIP_NONE});
      ++shapes;
    } else if (look.shape != Look::Shape::None || lost_sprite) {
      ops_.push_back({nullptr, dst, rgba(look.color), SDL_FLIP_NONE});
      ++shapes;
    }
  }

  void add_label(std::size_t slot, const Drawable& d, const Rect& r, const Projection& p) {
    const int pixels = static_cast<int>(std::lround(label_pixels(d, p)));
    if (pixels < 1) return;
    const bool outlined = (d.look->text_outline & 0xffu) != 0;
    const LabelTexture& text = labels_.get(slot, *d.object->text_label(), pixels, outlined ? outline_thickness(pixels) : 0);
    if (!text.texture) return;
    const float cx = r.x + r.w / 2;
    const float cy = r.y + r.h / 2;
    const SDL_FRect dst = centred(cx, cy, text.width, text.height);
    if (!Rect{dst.x, dst.y, dst.w, dst.h}.overlaps(p.logical_screen())) return;
    if (text.outline) {
      ops_.push_back({text.outline.get(), centred(cx, cy, text.outline_width, text.outline_height), rgba(d.look->text_outline),
                      SDL_FLIP_NONE});
    }
    ops_.push_back({text.texture.get(), dst, rgba(d.look->text_color), SDL_FLIP_NONE});
    ++labels;
  }

  bool add_veil(const View& view) {
    const float alpha = list_.veil(view);
    if (alpha <= 0) return true;
    SDL_Color c = rgba(*view.veil);
    c.a = static_cast<Uint8>(std::lround(c.a * alpha));
    ops_.push_back({nullptr, whole_, c, SDL_FLIP_NONE});
    return true;
  }

  SDL_Renderer* renderer_;
  DrawList list_;
  SpriteCache sprites_;
  LabelCache labels_;
  TextureHandle disc_;
  SDL_Color background_{};
  float scale_ = 1;
  bool fill_over_black_ = false;
  SDL_FRect whole_{};
  std::vector<Op> ops_;
};

// A frame as the game draws it: the sprites readied (all made before the first, see ready), then
// drawn.
void paint(Painter& painter, Frame& f) {
  painter.prepare(*f.scene, f.screen, 0.002);
  painter.draw(*f.scene, f.screen, nullptr);
  SDL_RenderFlush(f.renderer.get());
}

// Fails the benchmark unless the painter and the bare calls leave the same pixels.
bool same_pixels(benchmark::State& state, Painter& painter, const BareFrame& bare, Frame& f) {
  paint(painter, f);
  const std::vector<Uint32> painted = f.pixels();
  bare.draw();
  if (painted != f.pixels()) {
    state.SkipWithError("the bare SDL frame does not match the painter's");
    return false;
  }
  return true;
}

void report(benchmark::State& state, const BareFrame& bare, const Frame& f) {
  state.counters["sprites"] = static_cast<double>(bare.sprites);
  state.counters["mirrored"] = static_cast<double>(bare.mirrored_sprites);
  state.counters["shapes"] = static_cast<double>(bare.shapes);
  state.counters["labels"] = static_cast<double>(bare.labels);
  state.counters["objects"] = static_cast<double>(f.scene->objects().size());
  state.counters["errors"] = static_cast<double>(f.errors);
}

void BM_PaintFrame(benchmark::State& state) {
  Sdl sdl;
  Frame f;
  Painter painter(f.renderer.get(), *f.scene, f.fonts, f.screen);
  painter.prepare_shown(*f.scene, f.screen, 30);
  for (auto _ : state) paint(painter, f);
}

void BM_BareSdlFrame(benchmark::State& state) {
  Sdl sdl;
  Frame f;
  BareFrame bare(f);
  for (auto _ : state) bare.draw();
  report(state, bare, f);
}

// Both in turn in every iteration, so drifts of the machine touch both alike.
void BM_PaintOverBareSdl(benchmark::State& state) {
  Sdl sdl;
  Frame f;
  Painter painter(f.renderer.get(), *f.scene, f.fonts, f.screen);
  painter.prepare_shown(*f.scene, f.screen, 30);
  BareFrame bare(f);
  if (!same_pixels(state, painter, bare, f)) return;
  double painted = 0, drawn = 0;
  for (auto _ : state) {
    auto start = Clock::now();
    paint(painter, f);
    const double p = std::chrono::duration<double>(Clock::now() - start).count();
    start = Clock::now();
    bare.draw();
    const double b = std::chrono::duration<double>(Clock::now() - start).count();
    painted += p;
    drawn += b;
    state.SetIterationTime(p);
  }
  bench::report_pair(state, "paint_us", painted, "bare_us", drawn);
  report(state, bare, f);
}

BENCHMARK(BM_PaintFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareSdlFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PaintOverBareSdl)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
