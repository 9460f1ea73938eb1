// Sprites made a piece at a time: the SVG rasterizer cut into pieces against SDL_image's own loader,
// and the sprite cache making a large sprite across frames on SDL's software renderer (no display).
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include "app/game_components.h"
#include "boingy_process.h"
#include "game_services.h"
#include "engine/log.h"
#include "engine/memory_store.h"
#include "engine/scene_loader.h"
#include "frontend/draw_list.h"
#include "frontend/raster_cache.h"
#include "frontend/sprite_file.h"
#include "frontend/sprites.h"
#include "frontend/svg_raster.h"
#include "platform/calendar.h"

namespace {

namespace fs = std::filesystem;
using namespace boingy;
using namespace boingy::frontend;

const fs::path kSprites = fs::path(BOINGY_SOURCE_DIR) / "assets/scenes/sprites";

std::string read_text(const fs::path& path) {
  std::string problem;
  const std::optional<SpriteFile> file = read_sprite_file(path, problem);
  return file ? file->bytes : std::string();
}

// The raster's pixels as RGBA bytes, rows packed; empty for none.
std::vector<Uint8> pixels_of(SDL_Surface* surface) {
  if (surface == nullptr) return {};
  SurfaceHandle rgba(SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0));
  std::vector<Uint8> out;
  for (int y = 0; y < rgba->h; ++y) {
    const Uint8* row = static_cast<const Uint8*>(rgba->pixels) + y * rgba->pitch;
    out.insert(out.end(), row, row + 4 * rgba->w);
  }
  return out;
}

// The entries a raster cache's folder holds (not the files being written).
int entries(const fs::path& folder) {
  int n = 0;
  for (const auto& entry : fs::directory_iterator(folder)) n += entry.path().extension() == ".raster" ? 1 : 0;
  return n;
}

std::string bytes_of(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// What SDL_image's SVG loader makes of `svg` at `width` x `height`, all at once.
SurfaceHandle whole(const std::string& svg, int width, int height) {
  SDL_RWops* memory = SDL_RWFromConstMem(svg.data(), static_cast<int>(svg.size()));
  SurfaceHandle surface(IMG_LoadSizedSVG_RW(memory, width, height));
  SDL_RWclose(memory);
  return surface;
}

// Cut as finely as it can be (one piece a call: the deadline is always past), as coarsely (one
// call), and in between, the rasterizer's pixels are SDL_image's, byte for byte: fills, strokes,
// gradients, opacity, and the last passes' rows that read their neighbours'. The sizes are the
// backdrops' in a 1152x648 window and drawn larger, a sprite's odd one, and one pixel.
TEST(SvgRaster, InPiecesOrWholeItsPixelsAreThoseOfSdlImage) {
  struct Case {
    const char* file;
    int width, height;
  };
  const Case cases[] = {
      {"background_sky.svg", 1152, 648}, {"background_castle.svg", 1557, 875}, {"castle.svg", 401, 333},
      {"hero_default.svg", 83, 83},      {"platform_stone.svg", 157, 33},      {"finish_flag.svg", 61, 97},
      {"button_normal.svg", 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " at " + std::to_string(c.width) + "x" + std::to_string(c.height));
    const std::string svg = read_text(kSprites / c.file);
    ASSERT_FALSE(svg.empty());
    const SurfaceHandle expected = whole(svg, c.width, c.height);
    ASSERT_TRUE(expected) << IMG_GetError();
    const std::vector<Uint8> want = pixels_of(expected.get());
    for (const std::uint64_t per_call : {std::uint64_t{0}, SDL_GetPerformanceFrequency() / 2000, UINT64_MAX}) {
      std::string problem;
      std::unique_ptr<SvgRaster> raster = SvgRaster::start(svg, c.width, c.height, problem);
      ASSERT_TRUE(raster) << problem;
      EXPECT_EQ(raster->width(), expected->w);
      EXPECT_EQ(raster->height(), expected->h);
      int calls = 0;
      for (bool done = false; !done; ++calls) {
        EXPECT_FALSE(raster->take()) << "nothing is given before it is complete";
        const std::uint64_t now = SDL_GetPerformanceCounter();
        done = raster->advance(per_call == UINT64_MAX ? UINT64_MAX : per_call == 0 ? 0 : now + per_call);
      }
      if (per_call == 0) {
        EXPECT_GT(calls, expected->h) << "a row of a shape at most each call";
      } else if (per_call == UINT64_MAX) {
        EXPECT_EQ(calls, 1);
      }
      const SurfaceHandle made = raster->take();
      ASSERT_TRUE(made);
      EXPECT_TRUE(pixels_of(made.get()) == want) << "pieces of " << per_call << " ticks";
    }
  }
}

// The rasterizer's shortcuts (a pixel no shape covers left alone, one an opaque colour covers
// wholly written at once, the rows above a shape passed over, an opaque pixel not divided back)
// leave SDL_image's pixels: opaque and translucent fills over one another, gradients across and
// down with see-through stops, a radial one, edges that cover a pixel in part, a shape that begins
// far down the image and one that ends far up.
TEST(SvgRaster, ItsShortcutsLeaveThePixelsOfSdlImage) {
  const std::string svg = R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="200" height="300">
    <defs>
      <linearGradient id="down" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#204080"/>
        <stop offset="0.6" stop-color="#ffffff" stop-opacity="0.3"/><stop offset="1" stop-color="#ff8000"/></linearGradient>
      <linearGradient id="across" x1="0" y1="0" x2="1" y2="0"><stop offset="0" stop-color="#00ff00" stop-opacity="0"/>
        <stop offset="1" stop-color="#0000ff"/></linearGradient>
      <radialGradient id="round"><stop offset="0" stop-color="#ffff00"/><stop offset="1" stop-color="#ff0000" stop-opacity="0.5"/></radialGradient>
    </defs>
    <rect x="0.5" y="10.3" width="199" height="120" fill="url(#down)"/>
    <rect x="10" y="20" width="150.7" height="40" fill="url(#across)"/>
    <circle cx="100" cy="100" r="37.3" fill="#336699"/>
    <circle cx="120" cy="90" r="30" fill="#ff0000" fill-opacity="0.45" stroke="#000000" stroke-width="3.5"/>
    <ellipse cx="60" cy="150" rx="50" ry="20" fill="url(#round)"/>
    <path d="M 0 260 L 200 240 L 180 299.5 L 20 290 Z" fill="#80c040"/>
    <rect x="30.25" y="2" width="5" height="3" fill="#ffffff" fill-opacity="0.8"/>
  </svg>)svg";
  for (const auto& [width, height] : {std::pair{200, 300}, std::pair{97, 140}, std::pair{413, 611}}) {
    SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
    const SurfaceHandle expected = whole(svg, width, height);
    ASSERT_TRUE(expected) << IMG_GetError();
    for (const std::uint64_t deadline : {std::uint64_t{0}, UINT64_MAX}) {
      std::string problem;
      std::unique_ptr<SvgRaster> raster = SvgRaster::start(svg, width, height, problem);
      ASSERT_TRUE(raster) << problem;
      while (!raster->advance(deadline)) {
      }
      const SurfaceHandle made = raster->take();
      ASSERT_TRUE(made);
      EXPECT_TRUE(pixels_of(made.get()) == pixels_of(expected.get())) << (deadline == 0 ? "in pieces" : "whole");
    }
  }
}

TEST(SvgRaster, AnSvgWithoutASizeOrNotAnSvgIsRefusedWithTheReason) {
  for (const char* text : {"", "<svg xmlns='http://www.w3.org/2000/svg'></svg>", "not an svg at all", "<svg width='0' height='10'/>"}) {
    std::string problem;
    EXPECT_FALSE(SvgRaster::start(text, 10, 10, problem)) << text;
    EXPECT_EQ(problem, "Couldn't parse SVG image") << text;
  }
}

// An entry written a few rows at a time is the file written at once, byte for byte, and reads back
// as the same pixels; one given up on before its last row leaves nothing, not even its temporary.
TEST(RasterCacheWriter, AnEntryWrittenInBandsIsTheOneWrittenWhole) {
  const fs::path dir = testing_support::make_temp_dir("boingy-writer");
  std::string problem;
  std::unique_ptr<SvgRaster> raster = SvgRaster::start(read_text(kSprites / "castle.svg"), 123, 101, problem);
  ASSERT_TRUE(raster) << problem;
  raster->advance(UINT64_MAX);
  const SurfaceHandle surface = raster->take();
  ASSERT_TRUE(surface);
  {
    RasterCache cache(dir);
    // Entries are named by their content and size; each case here is one content of its own.
    const auto name = [&](std::uint64_t content) { return RasterCache::key(content, surface->w, surface->h); };
    cache.write(name(0), *surface);
    for (const int band : {1, 7, 64}) {
      RasterCache::Writer writer = cache.begin_write(name(static_cast<std::uint64_t>(band)), *surface);
      while (writer.rows_written() < surface->h) writer.add_rows(*surface, band);
      writer.finish();
      EXPECT_EQ(bytes_of(dir / name(static_cast<std::uint64_t>(band))), bytes_of(dir / name(0))) << band;
    }
    {
      RasterCache::Writer dropped = cache.begin_write(name(100), *surface);
      dropped.add_rows(*surface, surface->h - 1);
      dropped.finish();  // a row short
      RasterCache::Writer unfinished = cache.begin_write(name(101), *surface);
      unfinished.add_rows(*surface, 5);
    }
    EXPECT_FALSE(fs::exists(dir / name(100)));
    EXPECT_FALSE(fs::exists(dir / name(101)));
    int files = 0;
    for (const auto& entry : fs::directory_iterator(dir)) files += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 4) << "no temporary is left";
    const SurfaceHandle back = cache.read(name(7));
    ASSERT_TRUE(back);
    EXPECT_TRUE(pixels_of(back.get()) == pixels_of(surface.get()));
  }
  fs::remove_all(dir);
}

// A file of `bytes` bytes that takes no room on disk.
void sparse_file(const fs::path& path, std::uintmax_t bytes) {
  testing_support::write_file(path, "");
  fs::resize_file(path, bytes);
}

// The cache's folder may be a link to a folder of the player's own files: the trim at exit counts
// and removes its own entries only, and a start removes only the temporaries a killed game left.
TEST(RasterCacheFolder, OnlyTheCachesOwnFilesAreEverRemoved) {
  const fs::path dir = testing_support::make_temp_dir("boingy-trim");
  const fs::path mine = dir / "my files";
  fs::create_directory(mine);
  fs::create_directory_symlink(mine, dir / "rasters");
  const std::vector<std::string> players = {"holiday.mov", "notes.raster", "0123456789abcdef.raster",
                                            "0123456789abcdef-4x4.raster", ".new-draft.txt", ".new-abc"};
  for (const std::string& name : players) sparse_file(mine / name, 40u << 20);
  // Three entries of 30 MiB: one must go to get under 64 MiB of entries, the oldest.
  const std::string oldest = RasterCache::key(1, 2048, 3840), newer = RasterCache::key(2, 2048, 3840),
                    newest = RasterCache::key(3, 2048, 3840);
  for (const std::string& name : {oldest, newer, newest}) sparse_file(mine / name, 30u << 20);
  const auto now = fs::file_time_type::clock::now();
  fs::last_write_time(mine / oldest, now - std::chrono::hours(3));
  fs::last_write_time(mine / newer, now - std::chrono::hours(2));
  fs::last_write_time(mine / newest, now - std::chrono::hours(1));
  testing_support::write_file(mine / ".new-Ab12Z9", "a temporary of a game killed while writing");
  {
    RasterCache cache(dir / "rasters");
    ASSERT_TRUE(cache.on());
    EXPECT_FALSE(fs::exists(mine / ".new-Ab12Z9"));
  }
  for (const std::string& name : players) EXPECT_TRUE(fs::exists(mine / name)) << name;
  EXPECT_FALSE(fs::exists(mine / oldest));
  EXPECT_TRUE(fs::exists(mine / newer));
  EXPECT_TRUE(fs::exists(mine / newest));
  fs::remove_all(dir);
}

// An entry is trusted only for the size its name gives: a sound entry of another size under a
// name is ignored and removed. Something that is not a regular file where an entry goes (a FIFO,
// which an open would wait on for ever) is passed by and left as it is.
TEST(RasterCacheFolder, AnEntryOfAnotherSizeOrAFifoIsNotRead) {
  const fs::path dir = testing_support::make_temp_dir("boingy-entries");
  SurfaceHandle surface(SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 32, SDL_PIXELFORMAT_ARGB8888));
  ASSERT_TRUE(surface);
  SDL_FillRect(surface.get(), nullptr, 0xff336699u);
  {
    RasterCache cache(dir);
    const std::string small = RasterCache::key(9, 4, 4), claimed = RasterCache::key(9, 16384, 16384);
    cache.write(small, *surface);
    // Rows of 16 bytes, less than the hash takes at a time, written one by one and read at once.
    ASSERT_TRUE(cache.read(small));
    fs::copy_file(dir / small, dir / claimed);
    EXPECT_FALSE(cache.read(claimed));
    EXPECT_FALSE(fs::exists(dir / claimed)) << "removed";
    fs::copy_file(dir / small, dir / claimed);
    EXPECT_FALSE(cache.begin_read(claimed));
    EXPECT_FALSE(fs::exists(dir / claimed)) << "removed";

    const std::string piped = RasterCache::key(10, 4, 4);
    ASSERT_EQ(::mkfifo((dir / piped).c_str(), 0600), 0);
    EXPECT_FALSE(cache.read(piped));
    EXPECT_FALSE(cache.begin_read(piped));
    cache.write(piped, *surface);
    EXPECT_TRUE(fs::is_fifo(dir / piped)) << "left as it is";
  }
  int files = 0;
  for (const auto& entry : fs::directory_iterator(dir)) files += entry.is_regular_file() ? 1 : 0;
  EXPECT_EQ(files, 1) << "no temporary is left";
  fs::remove_all(dir);
}

// The sprite cache on a software renderer, drawing onto a surface.
class SpritesInPieces : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(SDL_Init(0), 0) << SDL_GetError();
    dir_ = testing_support::make_temp_dir("boingy-sprites");
    // One backdrop filling the 1152x648 screen; a coin beside it, small enough for any frame.
    for (const char* file : {"background_sky.svg", "coin.svg"}) fs::copy_file(kSprites / file, dir_ / file);
    testing_support::write_file(dir_ / "s.json", R"({
      "view": {"logical": [1152, 648], "background": "#000000", "height": 6.48},
      "objects": [
        {"name": "Sky", "look": {"sprite": "background_sky.svg", "size": [11.52, 6.48]}},
        {"name": "Coin", "position": [2, 2], "look": {"sprite": "coin.svg", "size": [0.5, 0.5]}}
      ]})");
    scene_ = game_.load(dir_ / "s.json");
    ASSERT_TRUE(scene_);
    list_ = std::make_unique<DrawList>(*scene_);
    screen_ = fit_screen(1152, 648, {1152, 648});
    surface_.reset(SDL_CreateRGBSurfaceWithFormat(0, 1152, 648, 32, SDL_PIXELFORMAT_ARGB8888));
    renderer_ = SDL_CreateSoftwareRenderer(surface_.get());
    ASSERT_NE(renderer_, nullptr) << SDL_GetError();
  }
  void TearDown() override {
    list_.reset();
    scene_.reset();
    if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
    surface_.reset();
    SDL_Quit();
    fs::remove_all(dir_);
  }

  Projection projection() const { return list_->projection(scene_->view(), screen_); }
  std::size_t item(const std::string& name) const {
    for (std::size_t i = 0; i < list_->items().size(); ++i) {
      if (list_->items()[i].object->name() == name) return i;
    }
    ADD_FAILURE() << "no " << name;
    return 0;
  }
  // The pixels of `texture` copied onto the cleared output.
  std::vector<Uint8> drawn(SDL_Texture* texture) {
    SDL_SetRenderDrawColor(renderer_, 10, 20, 30, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture, nullptr, nullptr);
    SDL_RenderPresent(renderer_);
    return pixels_of(surface_.get());
  }

  fs::path dir_;
  test::GameServices game_;
  std::unique_ptr<Scene> scene_;
  std::unique_ptr<DrawList> list_;
  Screen screen_;
  SurfaceHandle surface_;
  SDL_Renderer* renderer_ = nullptr;
};

// Frames with a tenth of a millisecond to spare each make the backdrop over many of them (the coin,
// the smaller, first); until the last piece is in, the cache gives no texture for it (its objects
// are drawn as shapes), and only the coin's raster is kept on disk; then the texture draws what
// one made at once draws, and the entry on disk is whole: a second start reads the same pixels back.
TEST_F(SpritesInPieces, ALargeSpriteIsMadeAcrossFramesAndShownOnlyComplete) {
  RasterCache disk(dir_ / "rasters");
  SpriteCache pieces(renderer_, *list_, &disk);
  const std::size_t sky = item("Sky");
  const std::size_t coin = item("Coin");
  int frames = 0;
  while (pieces.texture(sky, SDL_FLIP_NONE) == nullptr && frames < 100000) {
    ASSERT_EQ(entries(dir_ / "rasters"), pieces.texture(coin, SDL_FLIP_NONE) != nullptr ? 1 : 0)
        << "only a complete raster is kept, after " << frames << " frames";
    pieces.prepare_ahead(*list_, projection(), screen_.scale, 0.0001);
    ++frames;
  }
  ASSERT_NE(pieces.texture(sky, SDL_FLIP_NONE), nullptr);
  EXPECT_NE(pieces.texture(coin, SDL_FLIP_NONE), nullptr) << "the coin before it";
  EXPECT_EQ(entries(dir_ / "rasters"), 2);
  EXPECT_GT(frames, 10) << "the backdrop took many frames";
  const std::vector<Uint8> in_pieces = drawn(pieces.texture(sky, SDL_FLIP_NONE));

  SpriteCache at_once(renderer_, *list_, nullptr);
  at_once.prepare_shown(*list_, projection(), screen_.scale);
  ASSERT_NE(at_once.texture(sky, SDL_FLIP_NONE), nullptr);
  EXPECT_TRUE(drawn(at_once.texture(sky, SDL_FLIP_NONE)) == in_pieces) << "the same pixels as made at once";

  SpriteCache second_start(renderer_, *list_, &disk);
  second_start.prepare_shown(*list_, projection(), screen_.scale);
  ASSERT_NE(second_start.texture(sky, SDL_FLIP_NONE), nullptr);
  EXPECT_TRUE(drawn(second_start.texture(sky, SDL_FLIP_NONE)) == in_pieces) << "and as read from the disk";

  // The kept raster takes longer to read than these frames have: it is read a band at a time.
  SpriteCache read_ahead(renderer_, *list_, &disk);
  frames = 0;
  while (read_ahead.texture(sky, SDL_FLIP_NONE) == nullptr && frames < 100000) {
    read_ahead.prepare_ahead(*list_, projection(), screen_.scale, 0.0001);
    ++frames;
  }
  EXPECT_GT(frames, 3);
  ASSERT_NE(read_ahead.texture(sky, SDL_FLIP_NONE), nullptr);
  EXPECT_TRUE(drawn(read_ahead.texture(sky, SDL_FLIP_NONE)) == in_pieces) << "and as read from the disk in bands";
  EXPECT_EQ(entries(dir_ / "rasters"), 2) << "the sky's and the coin's, none written again";

  // A damaged entry, found so only at its last band, is rasterized again and written anew.
  fs::path largest;
  for (const auto& entry : fs::directory_iterator(dir_ / "rasters")) {
    if (largest.empty() || entry.file_size() > fs::file_size(largest)) largest = entry.path();
  }
  {
    std::fstream f(largest, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(static_cast<std::streamoff>(fs::file_size(largest) / 2));
    f.put('\x5a');
  }
  const std::string damaged = bytes_of(largest);
  SpriteCache mended(renderer_, *list_, &disk);
  frames = 0;
  while (mended.texture(sky, SDL_FLIP_NONE) == nullptr && frames < 100000) {
    mended.prepare_ahead(*list_, projection(), screen_.scale, 0.0001);
    ++frames;
  }
  ASSERT_NE(mended.texture(sky, SDL_FLIP_NONE), nullptr);
  EXPECT_TRUE(drawn(mended.texture(sky, SDL_FLIP_NONE)) == in_pieces) << "a damaged entry is never shown";
  EXPECT_NE(bytes_of(largest), damaged) << "and is made again";
  EXPECT_TRUE(disk.read(largest.filename().string())) << "sound now";
}

// A frame that shows a sprite begun ahead finishes it before drawing; the pieces ahead did not
// count as a sprite made, every one of them as work done in its frame.
TEST_F(SpritesInPieces, ASpriteBegunAheadIsCompletedWhenShown) {
  SpriteCache cache(renderer_, *list_, nullptr);
  const std::size_t sky = item("Sky");
  std::uint64_t work = cache.preparations();
  for (int i = 0; i < 3; ++i) {
    cache.prepare_ahead(*list_, projection(), screen_.scale, 0.0001);
    EXPECT_GT(cache.preparations(), work) << "frame " << i << " worked on it";
    work = cache.preparations();
  }
  ASSERT_EQ(cache.texture(sky, SDL_FLIP_NONE), nullptr) << "three tenths of a millisecond do not make the backdrop";
  cache.prepare_shown(*list_, projection(), screen_.scale);
  ASSERT_NE(cache.texture(sky, SDL_FLIP_NONE), nullptr);

  SpriteCache at_once(renderer_, *list_, nullptr);
  at_once.prepare_shown(*list_, projection(), screen_.scale);
  EXPECT_TRUE(drawn(at_once.texture(sky, SDL_FLIP_NONE)) == drawn(cache.texture(sky, SDL_FLIP_NONE)));
}

// A first frame made at half the size in each direction draws the small textures at once; the
// frames after make them again at the size drawn, a piece at a time, the small one drawn until the
// large one is complete; then the sprite is the one made at that size at once, and nothing is made
// again. A later frame's shown sprite not made yet is made small too.
TEST_F(SpritesInPieces, AFirstFrameMadeSmallIsMadeAtFullSizeAfter) {
  const auto size_of = [](SDL_Texture* texture) {
    int w = 0;
    int h = 0;
    if (texture != nullptr) SDL_QueryTexture(texture, nullptr, nullptr, &w, &h);
    return std::pair<int, int>(w, h);
  };
  const std::size_t sky = item("Sky");
  const std::size_t coin = item("Coin");
  SpriteCache sharp(renderer_, *list_, nullptr);
  sharp.prepare_shown(*list_, projection(), screen_.scale);
  const std::pair<int, int> full = size_of(sharp.texture(sky, SDL_FLIP_NONE));
  const std::pair<int, int> full_coin = size_of(sharp.texture(coin, SDL_FLIP_NONE));
  ASSERT_EQ(full, std::make_pair(1152, 648));
  EXPECT_FALSE(sharp.sharpening());

  RasterCache disk(dir_ / "rasters");
  SpriteCache cache(renderer_, *list_, &disk);
  cache.set_first_frame_scale(0.5f);
  cache.prepare_shown(*list_, projection(), screen_.scale);
  ASSERT_NE(cache.texture(sky, SDL_FLIP_NONE), nullptr) << "shown at once";
  EXPECT_EQ(size_of(cache.texture(sky, SDL_FLIP_NONE)), std::make_pair(576, 324));
  EXPECT_EQ(size_of(cache.texture(coin, SDL_FLIP_NONE)), std::make_pair((full_coin.first + 1) / 2, (full_coin.second + 1) / 2));
  EXPECT_TRUE(cache.sharpening());
  SDL_Texture* small = cache.texture(sky, SDL_FLIP_NONE);
  cache.prepare_shown(*list_, projection(), screen_.scale);
  EXPECT_EQ(cache.texture(sky, SDL_FLIP_NONE), small) << "a second frame shows what there is";

  int frames = 0;
  while (cache.sharpening() && frames < 100000) {
    cache.prepare_ahead(*list_, projection(), screen_.scale, 0.0001);
    cache.prepare_shown(*list_, projection(), screen_.scale);
    const std::pair<int, int> now = size_of(cache.texture(sky, SDL_FLIP_NONE));
    ASSERT_TRUE(now == std::make_pair(576, 324) || now == full) << "the small one or the complete one, frame " << frames;
    ++frames;
  }
  EXPECT_GT(frames, 10) << "made again in pieces";
  EXPECT_EQ(size_of(cache.texture(sky, SDL_FLIP_NONE)), full);
  EXPECT_EQ(size_of(cache.texture(coin, SDL_FLIP_NONE)), full_coin);
  EXPECT_TRUE(drawn(cache.texture(sky, SDL_FLIP_NONE)) == drawn(sharp.texture(sky, SDL_FLIP_NONE)))
      << "drawn from the full one";
  EXPECT_TRUE(drawn(cache.texture(coin, SDL_FLIP_NONE)) == drawn(sharp.texture(coin, SDL_FLIP_NONE)));
  const std::uint64_t work = cache.preparations();
  for (int i = 0; i < 100; ++i) cache.prepare_ahead(*list_, projection(), screen_.scale, 0.01);
  EXPECT_EQ(cache.preparations(), work) << "nothing made again once sharp";

  // One made small is made again before any sprite not shown yet, however early that comes in the
  // scene: the coin is sharp before the backdrop, begun after it, is complete.
  list_->items()[sky].object->hide();
  SpriteCache coin_first(renderer_, *list_, nullptr);
  coin_first.set_first_frame_scale(0.5f);
  coin_first.prepare_shown(*list_, projection(), screen_.scale);
  ASSERT_TRUE(coin_first.sharpening());
  frames = 0;
  while (coin_first.sharpening() && frames < 100000) {
    coin_first.prepare_ahead(*list_, projection(), screen_.scale, 0.0001);
    ++frames;
  }
  EXPECT_EQ(size_of(coin_first.texture(coin, SDL_FLIP_NONE)), full_coin);
  EXPECT_EQ(coin_first.texture(sky, SDL_FLIP_NONE), nullptr) << "the backdrop, not shown, waited";
  list_->items()[sky].object->show();

  // A later frame that shows a sprite not made yet makes it small too, and it is made sharp in the
  // frames after, before anything else. The backdrop is begun ahead (the larger, it comes after
  // the coin); when the coin comes into sight, the backdrop's pieces wait for it to be sharp, and
  // the backdrop is then completed from where it was, the same pixels.
  list_->items()[coin].object->hide();
  SpriteCache later(renderer_, *list_, nullptr);
  later.set_first_frame_scale(0.5f);
  list_->items()[sky].object->hide();
  later.prepare_shown(*list_, projection(), screen_.scale);
  EXPECT_EQ(later.texture(sky, SDL_FLIP_NONE), nullptr);
  frames = 0;
  while (later.texture(coin, SDL_FLIP_NONE) == nullptr && frames < 100000) {
    later.prepare_ahead(*list_, projection(), screen_.scale, 0.0001);
    ++frames;
  }
  EXPECT_EQ(size_of(later.texture(coin, SDL_FLIP_NONE)), full_coin) << "made ahead at full size, the smaller first";
  EXPECT_EQ(later.texture(sky, SDL_FLIP_NONE), nullptr);
  for (int i = 0; i < 3; ++i) later.prepare_ahead(*list_, projection(), screen_.scale, 0.0001);
  ASSERT_EQ(later.texture(sky, SDL_FLIP_NONE), nullptr) << "the backdrop begun, not complete";
  list_->items()[sky].object->show();
  later.prepare_shown(*list_, projection(), screen_.scale);
  EXPECT_EQ(size_of(later.texture(sky, SDL_FLIP_NONE)), std::make_pair(576, 324)) << "shown at once, small";
  EXPECT_TRUE(later.sharpening());
  frames = 0;
  while (later.sharpening() && frames < 100000) {
    later.prepare_ahead(*list_, projection(), screen_.scale, 0.0001);
    later.prepare_shown(*list_, projection(), screen_.scale);
    ++frames;
  }
  EXPECT_EQ(size_of(later.texture(sky, SDL_FLIP_NONE)), full);
  EXPECT_TRUE(drawn(later.texture(sky, SDL_FLIP_NONE)) == drawn(sharp.texture(sky, SDL_FLIP_NONE)));
  list_->items()[coin].object->show();
}

// One being made ahead waits, its pieces kept, while a sprite a frame showed before it was made
// is made sharp, and then goes on: the coin, begun ahead (a piece a frame), waits for the backdrop
// shown small, and is complete after it with the pixels of one made at once.
TEST_F(SpritesInPieces, ASpriteMadeAheadWaitsForOneShownSmall) {
  const std::size_t sky = item("Sky");
  const std::size_t coin = item("Coin");
  SpriteCache at_once(renderer_, *list_, nullptr);
  at_once.prepare_shown(*list_, projection(), screen_.scale);

  list_->items()[sky].object->hide();
  list_->items()[coin].object->hide();
  SpriteCache cache(renderer_, *list_, nullptr);
  cache.set_first_frame_scale(0.5f);
  cache.prepare_shown(*list_, projection(), screen_.scale);
  for (int i = 0; i < 3; ++i) cache.prepare_ahead(*list_, projection(), screen_.scale, 0.00001);
  ASSERT_EQ(cache.texture(coin, SDL_FLIP_NONE), nullptr) << "the coin begun, not complete";
  ASSERT_EQ(cache.texture(sky, SDL_FLIP_NONE), nullptr);

  list_->items()[sky].object->show();
  cache.prepare_shown(*list_, projection(), screen_.scale);
  ASSERT_NE(cache.texture(sky, SDL_FLIP_NONE), nullptr) << "shown at once, small";
  int frames = 0;
  while (cache.sharpening() && frames < 100000) {
    cache.prepare_ahead(*list_, projection(), screen_.scale, 0.0001);
    cache.prepare_shown(*list_, projection(), screen_.scale);
    if (cache.sharpening()) {
      ASSERT_EQ(cache.texture(coin, SDL_FLIP_NONE), nullptr) << "the coin waits, frame " << frames;
    }
    ++frames;
  }
  EXPECT_GT(frames, 10) << "the backdrop made sharp in pieces";
  EXPECT_TRUE(drawn(cache.texture(sky, SDL_FLIP_NONE)) == drawn(at_once.texture(sky, SDL_FLIP_NONE)));
  for (frames = 0; cache.texture(coin, SDL_FLIP_NONE) == nullptr && frames < 100000; ++frames) {
    cache.prepare_ahead(*list_, projection(), screen_.scale, 0.0001);
  }
  ASSERT_NE(cache.texture(coin, SDL_FLIP_NONE), nullptr);
  EXPECT_TRUE(drawn(cache.texture(coin, SDL_FLIP_NONE)) == drawn(at_once.texture(coin, SDL_FLIP_NONE)));
}

}  // namespace
