// Sprites made away from the frames: the raster workers' pixels against SDL_image's own loader, the
// raster cache, hostile files stopped by the workers' limits, and the sprite cache on SDL's software
// renderer (no display).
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

#include <chrono>
#include <thread>

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include "app/game_components.h"
#include "boingy_process.h"
#include "engine/log.h"
#include "engine/memory_store.h"
#include "engine/scene_loader.h"
#include "frontend/layout/draw_list.h"
#include "frontend/sprites/raster_cache.h"
#include "frontend/sprites/sprite_file.h"
#include "frontend/sprites/sprites.h"
#include "game_services.h"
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

// An entry written a few rows at a time is the file written at once, byte for byte, and reads back
// as the same pixels; one given up on before its last row leaves nothing, not even its temporary.
TEST(RasterCacheWriter, AnEntryWrittenInBandsIsTheOneWrittenWhole) {
  const fs::path dir = testing_support::make_temp_dir("boingy-writer");
  const SurfaceHandle surface = whole(read_text(kSprites / "castle.svg"), 123, 101);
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
  const std::vector<std::string> players = {
      "holiday.mov", "notes.raster", "0123456789abcdef.raster", "0123456789abcdef-4x4.raster", ".new-draft.txt", ".new-abc"};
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
    const std::string shorter = RasterCache::key(9, 4, 3);
    fs::copy_file(dir / small, dir / shorter);
    EXPECT_FALSE(cache.read(shorter)) << "larger than its name";

    const std::string piped = RasterCache::key(10, 4, 4);
    ASSERT_EQ(::mkfifo((dir / piped).c_str(), 0600), 0);
    EXPECT_FALSE(cache.read(piped));
    cache.write(piped, *surface);
    EXPECT_TRUE(fs::is_fifo(dir / piped)) << "left as it is";
  }
  int files = 0;
  for (const auto& entry : fs::directory_iterator(dir)) files += entry.is_regular_file() ? 1 : 0;
  EXPECT_EQ(files, 1) << "no temporary is left";
  fs::remove_all(dir);
}

// The sprite cache on a software renderer, drawing onto a surface.
class Sprites : public testing::Test {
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

// Every sprite the screen shows is made by the workers at the size drawn, with the pixels of
// SDL_image's loader at that size, and kept on disk; a second start reads them back, the same.
TEST_F(Sprites, ShownSpritesAreMadeAwayWithSdlImagesPixelsAndKeptOnDisk) {
  const fs::path kept = dir_ / "rasters";
  std::vector<Uint8> sky;
  {
    RasterCache disk(kept);
    SpriteCache cache(renderer_, *list_, &disk);
    cache.update_shown(*list_, projection(), screen_.scale, 30);
    ASSERT_NE(cache.texture(item("Sky"), SDL_FLIP_NONE), nullptr);
    ASSERT_NE(cache.texture(item("Coin"), SDL_FLIP_NONE), nullptr);
    EXPECT_TRUE(cache.settled());
    sky = drawn(cache.texture(item("Sky"), SDL_FLIP_NONE));
    const SurfaceHandle expected = whole(read_text(kSprites / "background_sky.svg"), 1152, 648);
    ASSERT_TRUE(expected);
    TextureHandle texture(SDL_CreateTextureFromSurface(renderer_, expected.get()));
    SDL_SetTextureBlendMode(texture.get(), SDL_BLENDMODE_BLEND);
    EXPECT_TRUE(sky == drawn(texture.get())) << "the pixels are SDL_image's";
  }
  EXPECT_EQ(entries(kept), 2);
  RasterCache disk(kept);
  SpriteCache again(renderer_, *list_, &disk);
  again.update_shown(*list_, projection(), screen_.scale, 30);
  ASSERT_NE(again.texture(item("Sky"), SDL_FLIP_NONE), nullptr);
  EXPECT_TRUE(drawn(again.texture(item("Sky"), SDL_FLIP_NONE)) == sky);
  EXPECT_EQ(entries(kept), 2);
}

// The loader keeps an SVG's proportions: a sprite drawn wider than its SVG (as the courses draw
// their skies, overlapping) comes short of the width asked. The next start still reads it back
// from the disk: with no worker to make it again, the backdrop is drawn all the same.
TEST_F(Sprites, ARasterShortOfTheSizeAskedIsReadBackOnTheNextStart) {
  testing_support::write_file(dir_ / "wide.json", R"({
    "view": {"logical": [1152, 648], "background": "#000000", "height": 6.48},
    "objects": [{"name": "Sky", "look": {"sprite": "background_sky.svg", "size": [11.6, 6.48]}}]})");
  list_.reset();
  scene_ = game_.load(dir_ / "wide.json");
  ASSERT_TRUE(scene_);
  list_ = std::make_unique<DrawList>(*scene_);
  const fs::path kept = dir_ / "rasters";
  {
    RasterCache disk(kept);
    SpriteCache cache(renderer_, *list_, &disk);
    cache.update_shown(*list_, projection(), screen_.scale, 30);
    int width = 0;
    ASSERT_EQ(SDL_QueryTexture(cache.texture(item("Sky"), SDL_FLIP_NONE), nullptr, nullptr, &width, nullptr), 0);
    ASSERT_EQ(width, 1152) << "1160 asked";
  }
  set_raster_worker_program(dir_ / "no-worker");
  RasterCache disk(kept);
  SpriteCache again(renderer_, *list_, &disk);
  again.update_shown(*list_, projection(), screen_.scale, 30);
  set_raster_worker_program(BOINGY_RASTER_WORKER);
  EXPECT_NE(again.texture(item("Sky"), SDL_FLIP_NONE), nullptr);
}

// A frame never waits for a raster: the first update asks and returns with nothing made; the
// textures come in the updates after, as the workers finish; then nothing more is made.
TEST_F(Sprites, UpdatesNeverWaitAndTakeTheTexturesInAsTheyCome) {
  SpriteCache cache(renderer_, *list_, nullptr);
  cache.update(*list_, projection(), screen_.scale, 0.002);
  EXPECT_EQ(cache.texture(item("Sky"), SDL_FLIP_NONE), nullptr);
  EXPECT_FALSE(cache.settled());
  for (int i = 0; i < 3000 && !cache.settled(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    cache.update(*list_, projection(), screen_.scale, 0.002);
  }
  ASSERT_TRUE(cache.settled());
  EXPECT_NE(cache.texture(item("Sky"), SDL_FLIP_NONE), nullptr);
  EXPECT_NE(cache.texture(item("Coin"), SDL_FLIP_NONE), nullptr);
  const std::uint64_t done = cache.work_done();
  for (int i = 0; i < 100; ++i) cache.update(*list_, projection(), screen_.scale, 0.002);
  EXPECT_EQ(cache.work_done(), done);
}

// The backdrop's raster is larger than a band: given the least time, each update uploads one band
// of it, and its sprite shows it only once it is whole, with the pixels of one made at once.
TEST_F(Sprites, ALargeRasterIsUploadedInBandsAndShownOnlyWhole) {
  ASSERT_GT(std::size_t{1152} * 648 * 4, 2 * kTextureBandBytes) << "the backdrop takes three bands at least";
  const SurfaceHandle expected = whole(read_text(kSprites / "background_sky.svg"), 1152, 648);
  ASSERT_TRUE(expected);
  TextureHandle at_once(SDL_CreateTextureFromSurface(renderer_, expected.get()));
  SDL_SetTextureBlendMode(at_once.get(), SDL_BLENDMODE_BLEND);
  const std::vector<Uint8> sky = drawn(at_once.get());
  SpriteCache cache(renderer_, *list_, nullptr);
  for (int i = 0; i < 3000 && cache.texture(item("Sky"), SDL_FLIP_NONE) == nullptr; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    cache.update(*list_, projection(), screen_.scale, 1e-9);
  }
  ASSERT_NE(cache.texture(item("Sky"), SDL_FLIP_NONE), nullptr);
  EXPECT_TRUE(drawn(cache.texture(item("Sky"), SDL_FLIP_NONE)) == sky) << "the first frame that draws it draws it whole";
}

// A sprite the scene comes to draw larger is made again larger; the smaller one is drawn meanwhile.
TEST_F(Sprites, ASpriteDrawnLargerIsMadeAgainLarger) {
  SpriteCache cache(renderer_, *list_, nullptr);
  cache.update_shown(*list_, projection(), screen_.scale, 30);
  SDL_Texture* small = cache.texture(item("Coin"), SDL_FLIP_NONE);
  ASSERT_NE(small, nullptr);
  int w = 0;
  SDL_QueryTexture(small, nullptr, nullptr, &w, nullptr);
  scene_->find("Coin")->set_scale({4, 4, 1});
  cache.update_shown(*list_, projection(), screen_.scale, 30);  // looks at the sizes at once
  for (int i = 0; i < 100; ++i) cache.update(*list_, projection(), screen_.scale, 0.002);
  cache.update_shown(*list_, projection(), screen_.scale, 30);
  int larger = 0;
  SDL_QueryTexture(cache.texture(item("Coin"), SDL_FLIP_NONE), nullptr, nullptr, &larger, nullptr);
  EXPECT_GE(larger, 3 * w);
}

// Files that would spin for ever or take gigabytes in the decoder (a dash pattern finer than a
// pixel; thousands of round joins of a huge stroke) are given up on within the workers' limits,
// each reported with the reason; a file that is no image, or an SVG of no size, is reported as
// such; the rest are made.
TEST_F(Sprites, HostileFilesAreGivenUpOnWithinTheLimitsAndReported) {
  testing_support::write_file(dir_ / "dash.svg",
                              "<svg xmlns='http://www.w3.org/2000/svg' width='64' height='64'><path d='M0 0 L64 64 L0 64 Z' "
                              "stroke='black' stroke-dasharray='0.000001 0.000001' fill='none'/></svg>");
  std::string path = "M0 0";
  for (int i = 0; i < 12000; ++i) path += " L" + std::to_string((i * 37) % 64) + " " + std::to_string((i * 53) % 64);
  testing_support::write_file(dir_ / "wide.svg",
                              "<svg xmlns='http://www.w3.org/2000/svg' width='64' height='64'><path d='" + path +
                                  "' stroke='black' stroke-width='100000' stroke-linejoin='round' fill='none'/></svg>");
  testing_support::write_file(dir_ / "text.svg", "this is no image");
  testing_support::write_file(dir_ / "nosize.svg", "<svg xmlns='http://www.w3.org/2000/svg'></svg>");
  testing_support::write_file(dir_ / "h.json", R"({
    "view": {"logical": [1152, 648], "background": "#000000", "height": 6.48},
    "objects": [
      {"name": "Dash", "look": {"sprite": "dash.svg", "size": [1, 1]}},
      {"name": "Wide", "look": {"sprite": "wide.svg", "size": [1, 1]}},
      {"name": "Text", "look": {"sprite": "text.svg", "size": [1, 1]}},
      {"name": "NoSize", "look": {"sprite": "nosize.svg", "size": [1, 1]}},
      {"name": "Coin", "position": [2, 2], "look": {"sprite": "coin.svg", "size": [0.5, 0.5]}}
    ]})");
  std::unique_ptr<Scene> scene = game_.load(dir_ / "h.json");
  ASSERT_TRUE(scene);
  DrawList list(*scene);
  SpriteCache cache(renderer_, list, nullptr);
  testing::internal::CaptureStderr();
  cache.update_shown(list, list.projection(scene->view(), screen_), screen_.scale, 60);
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(cache.settled());
  const auto texture = [&](const std::string& name) {
    for (std::size_t i = 0; i < list.items().size(); ++i) {
      if (list.items()[i].object->name() == name) return cache.texture(i, SDL_FLIP_NONE);
    }
    return static_cast<SDL_Texture*>(nullptr);
  };
  EXPECT_EQ(texture("Dash"), nullptr);
  EXPECT_EQ(texture("Wide"), nullptr);
  EXPECT_EQ(texture("Text"), nullptr);
  EXPECT_EQ(texture("NoSize"), nullptr);
  EXPECT_NE(texture("Coin"), nullptr) << "a worker given up on leaves the others working";
  for (const char* file : {"dash.svg", "wide.svg"}) {
    const std::size_t at = said.find(file);
    ASSERT_NE(at, std::string::npos) << said;
    const std::string line = said.substr(at, said.find('\n', at) - at);
    EXPECT_TRUE(line.find("to rasterize; given up") != std::string::npos) << line;
  }
  EXPECT_NE(said.find("text.svg: cannot be read as an image"), std::string::npos) << said;
  EXPECT_NE(said.find("nosize.svg: cannot be read as an image"), std::string::npos) << said;
}

}  // namespace
