// The runner's screenshot step, end to end: `boingy run` draws tests/scenes/frontend_shot.json
// headless into a PNG, which is read back pixel by pixel. That scene's view is 320x180 logical
// pixels for 9 world units, 20 pixels a unit, and its camera (the object its view names, not the
// decoy named MainCamera) stands at (10, 5): world (x, y) lands at logical pixel
// (160 + 20 (x - 10), 90 - 20 (y - 5)); screen space (x, y) at (160 + x, 90 - y).
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include "boingy_process.h"

namespace {

namespace fs = std::filesystem;
using namespace boingy::testing_support;

struct Rgb {
  int r, g, b;
};

struct SurfaceFree {
  void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceFree>;

Surface read_png(const fs::path& path) {
  Surface loaded(IMG_Load(path.c_str()));
  if (!loaded) return nullptr;
  return Surface(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_ARGB8888, 0));
}

Rgb pixel(const SDL_Surface& s, int x, int y) {
  const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s.pixels) + y * s.pitch);
  const Uint32 p = row[x];
  return {static_cast<int>((p >> 16) & 0xff), static_cast<int>((p >> 8) & 0xff), static_cast<int>(p & 0xff)};
}

bool near(Rgb a, Rgb b, int tolerance) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

class Screenshot : public testing::Test {
 protected:
  void SetUp() override { dir_ = make_temp_dir("boingy-shot"); }
  void TearDown() override { fs::remove_all(dir_); }

  Outcome run(const std::string& script_text, const fs::path& scene = fs::path(BOINGY_TEST_DIR) / "scenes/frontend_shot.json") {
    write_file(dir_ / "script.json", script_text);
    return run_boingy({"run", "--scene", scene.string(), "--script", (dir_ / "script.json").string()}, dir_);
  }
  fs::path dir_;
};

TEST_F(Screenshot, DrawsEachObjectWhereTheViewPutsIt) {
  const fs::path png = dir_ / "shot.png";
  const Outcome o = run(R"([{"frames": 1}, {"screenshot": ")" + png.string() + R"("}])");
  ASSERT_EQ(o.exit_code, 0) << o.err;
  const Surface shot = read_png(png);
  ASSERT_TRUE(shot) << IMG_GetError();
  ASSERT_EQ(shot->w, 320);
  ASSERT_EQ(shot->h, 180);

  const Rgb background{0x33, 0x66, 0x99};
  struct Case {
    const char* what;
    int x, y;
    Rgb expected;
  };
  const Case cases[] = {
      {"the world box, 2 units wide at (12, 6): pixels 180..220 x 50..90", 185, 55, {255, 0, 0}},
      {"the world box's far corner", 218, 88, {255, 0, 0}},
      {"just past the world box", 222, 70, background},
      {"the SVG sprite at (8, 6)", 120, 70, {0xff, 0xcc, 0x00}},
      {"the circle's centre at (14, 3)", 240, 110, {255, 0, 255}},
      {"the circle's rectangle, outside the disc", 222, 92, background},
      {"a hidden object is not drawn", 100, 110, background},
      {"a child of a hidden object is not drawn", 60, 50, background},
      {"a higher layer is drawn over a lower one listed after it", 40, 150, {255, 255, 255}},
      {"the lower layer shows around it", 25, 150, {0, 0, 0}},
      {"screen space, inherited from the parent's look: 40x20 pixels, 120 left of and 60 above the centre", 22, 22, {0, 255, 0}},
      {"the screen-space box's far corner", 58, 38, {0, 255, 0}},
      {"a screen-space object is drawn over the world, whatever its layer", 200, 70, {0, 255, 255}},
      {"the world box shows around it", 195, 70, {255, 0, 0}},
      {"a scale widens a look; a colour's alpha blends", 5, 30, {0x19, 0xb2, 0x4c}},
  };
  for (const Case& c : cases) {
    const Rgb got = pixel(*shot, c.x, c.y);
    EXPECT_TRUE(near(got, c.expected, 3)) << c.what << " at (" << c.x << ", " << c.y << "): got " << got.r << "," << got.g << ","
                                          << got.b;
  }

  // The label "HELLO" at screen (0, -60), pixels (160, 150): some of its pixels are its black text,
  // and none of the text strays far from its place.
  int dark_inside = 0, dark_outside = 0;
  for (int y = 120; y < 180; ++y) {
    for (int x = 90; x < 230; ++x) {
      const bool inside = x >= 110 && x < 210 && y >= 135 && y < 165;
      if (near(pixel(*shot, x, y), {0, 0, 0}, 40)) (inside ? dark_inside : dark_outside)++;
    }
  }
  EXPECT_GT(dark_inside, 50);
  EXPECT_EQ(dark_outside, 0);
}

// A sprite of four coloured quarters, drawn plain and mirrored each way (20 pixels a unit, the
// camera at the origin): the top-left quarter of each drawing shows which quarter came there.
TEST_F(Screenshot, ANegativeScaleMirrorsTheSprite) {
  const fs::path png = dir_ / "mirror.png";
  const Outcome o = run(R"([{"frames": 1}, {"screenshot": ")" + png.string() + R"("}])",
                        fs::path(BOINGY_TEST_DIR) / "scenes/frontend_mirror.json");
  ASSERT_EQ(o.exit_code, 0) << o.err;
  const Surface shot = read_png(png);
  ASSERT_TRUE(shot) << IMG_GetError();
  const Rgb red{255, 0, 0}, blue{0, 0, 255}, green{0, 255, 0}, white{255, 255, 255};
  struct Case {
    const char* what;
    int centre_x;
    Rgb top_left, bottom_right;
  };
  const Case cases[] = {
      {"plain", 40, red, white},
      {"mirrored across", 120, blue, green},
      {"upside down", 200, green, blue},
      {"both", 280, white, red},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(near(pixel(*shot, c.centre_x - 10, 80), c.top_left, 3)) << c.what;
    EXPECT_TRUE(near(pixel(*shot, c.centre_x + 10, 100), c.bottom_right, 3)) << c.what;
  }
}

// A sprite file that cannot be drawn leaves its object a box in the look's colour (green in these
// scenes; the good sprite beside them shows that sprites are drawn at all), and one line on stderr
// names the file and says why. Objects stand 2 units apart from x = -7, 40 pixels from pixel 20.
struct BadSprite {
  const char* file;
  int centre_x;
  const char* reason;
};

void expect_drawn_as_shapes(const fs::path& png, const Outcome& o, Rgb good_colour, const std::vector<BadSprite>& cases) {
  ASSERT_EQ(o.exit_code, 0) << o.err;
  const Surface shot = read_png(png);
  ASSERT_TRUE(shot) << IMG_GetError();
  EXPECT_TRUE(near(pixel(*shot, 20, 90), good_colour, 3)) << "the good sprite";
  for (const BadSprite& c : cases) {
    SCOPED_TRACE(c.file);
    EXPECT_TRUE(near(pixel(*shot, c.centre_x, 90), {0, 255, 0}, 3));
    const std::string path = (fs::path(BOINGY_TEST_DIR) / "scenes/frontend_bad_sprites" / c.file).string();
    const std::size_t at = o.err.find("boingy: " + path + ": " + c.reason);
    ASSERT_NE(at, std::string::npos) << o.err;
    const std::string line = o.err.substr(at, o.err.find('\n', at) - at);
    const std::string end = "; its objects are drawn as filled shapes";
    EXPECT_EQ(line.substr(line.size() - std::min(line.size(), end.size())), end) << line;
  }
}

// A PNG is decoded only when its header shows a PNG of at most 4096 pixels a side: a file of a few
// bytes declaring 100000x100000 must not make the game ask for 40 GB. Under AddressSanitizer the
// game may not even ask for 512 MB at once (a 20000x20000 surface is 1.6 GB).
TEST_F(Screenshot, ARasterOverTheSizeCapOrNotAPngIsRefusedBeforeItIsDecoded) {
  const char* before = std::getenv("ASAN_OPTIONS");
  const std::string options =
      std::string(before != nullptr ? before : "") + ":max_allocation_size_mb=512:allocator_may_return_null=0";
  setenv("ASAN_OPTIONS", options.c_str(), 1);
  const fs::path png = dir_ / "rasters.png";
  const Outcome o = run(R"([{"frames": 1}, {"screenshot": ")" + png.string() + R"("}])",
                        fs::path(BOINGY_TEST_DIR) / "scenes/frontend_bad_rasters.json");
  if (before != nullptr) setenv("ASAN_OPTIONS", before, 1);
  else unsetenv("ASAN_OPTIONS");
  expect_drawn_as_shapes(png, o, {255, 0, 0},
                         {{"huge-20000.png", 60, "declares 20000x20000 pixels, over the 4096 a side a sprite may have"},
                          {"huge-100000.png", 100, "declares 100000x100000 pixels, over the 4096 a side a sprite may have"},
                          {"wide-5000.png", 140, "declares 5000x16 pixels, over the 4096 a side a sprite may have"},
                          {"bitmap.png", 180, "is not a PNG image"},
                          {"truncated.png", 220, "cannot be read as an image ("}});
}

// SDL_image gives up on an SVG whose size comes out as nothing; what it parsed must not leak
// (LeakSanitizer ends a sanitized run that leaks with a non-zero exit).
TEST_F(Screenshot, AnSvgThatCannotBeParsedIsDrawnAsAShapeAndLeaksNothing) {
  const fs::path png = dir_ / "svgs.png";
  const Outcome o =
      run(R"([{"frames": 1}, {"screenshot": ")" + png.string() + R"("}, {"screenshot": ")" + png.string() + R"("}])",
          fs::path(BOINGY_TEST_DIR) / "scenes/frontend_broken_svgs.json");
  expect_drawn_as_shapes(
      png, o, {0xff, 0xcc, 0x00},
      {{"not-svg.svg", 60, "cannot be read as an image ("}, {"no-size.svg", 100, "cannot be read as an image ("}});
}

// Sets an environment variable for the runs of one test, and puts it back.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    if (const char* before = std::getenv(name)) before_ = before;
    setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    if (before_) setenv(name_, before_->c_str(), 1);
    else unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> before_;
};

// An SVG rasterized once is kept in the raster cache and read from it at the next start: the same
// pixels, byte for byte. An entry damaged in any way is not drawn from but made again, silently; a
// cache folder that cannot be made is no cache at all.
TEST_F(Screenshot, TheRasterCacheGivesTheSamePixelsAndADamagedEntryIsMadeAgain) {
  const ScopedEnv cache_home("XDG_CACHE_HOME", (dir_ / "cache").string());
  const fs::path folder = dir_ / "cache" / "boingy" / "rasters";
  const auto shoot = [&](const std::string& name) {
    const fs::path png = dir_ / name;
    const Outcome o = run(R"([{"frames": 1}, {"screenshot": ")" + png.string() + R"("}])");
    EXPECT_EQ(o.exit_code, 0) << o.err;
    EXPECT_EQ(o.err, "");
    return read_file(png);
  };
  const std::string rasterized = shoot("first.png");
  ASSERT_TRUE(fs::is_directory(folder));
  std::vector<fs::path> entries;
  for (const auto& e : fs::directory_iterator(folder)) entries.push_back(e.path());
  ASSERT_EQ(entries.size(), 1u) << "the one SVG of the scene, at one size";
  const std::string entry = read_file(entries[0]);
  EXPECT_EQ(shoot("cached.png"), rasterized);

  struct Damage {
    const char* what;
    std::string bytes;
  };
  std::string flipped = entry;
  flipped[flipped.size() / 2] ^= 0x55;
  std::string wrong_size = entry;
  wrong_size[8] ^= 0x01;
  const Damage damages[] = {
      {"a pixel changed", flipped},
      {"cut short", entry.substr(0, entry.size() - 4)},
      {"only its header", entry.substr(0, 32)},
      {"empty", ""},
      {"a width that disagrees with its length", wrong_size},
      {"garbage", std::string(entry.size(), '\x7f')},
  };
  for (const Damage& d : damages) {
    SCOPED_TRACE(d.what);
    write_file(entries[0], d.bytes);
    EXPECT_EQ(shoot("damaged.png"), rasterized);
    EXPECT_EQ(read_file(entries[0]), entry) << "made again";
  }

  fs::remove_all(dir_ / "cache");
  write_file(dir_ / "cache", "a file where the cache folder would be");
  EXPECT_EQ(shoot("no-cache.png"), rasterized);
}

TEST_F(Screenshot, ARelativePathIsTakenFromTheCurrentDirectory) {
  const fs::path before = fs::current_path();
  fs::create_directory(dir_ / "here");
  fs::current_path(dir_ / "here");
  const Outcome o = run(R"([{"screenshot": "relative.png"}])");
  fs::current_path(before);
  EXPECT_EQ(o.exit_code, 0) << o.err;
  EXPECT_TRUE(fs::exists(dir_ / "here" / "relative.png"));
}

// A screenshot not wholly written is said at once, naming the file, and the run goes on to its end
// and exits 1. Only a regular file is written: a FIFO (which an open would wait on for ever) or a
// device is refused, and the store's own files are never written over.
TEST_F(Screenshot, APlaceThatCannotBeWrittenIsReportedAndTheRunExitsOne) {
  const fs::path store = dir_ / "progress.db";
  ASSERT_EQ(::mkfifo((dir_ / "pipe.png").c_str(), 0600), 0);
  struct Case {
    fs::path png;
    const char* reason;
  };
  const Case cases[] = {
      {dir_ / "no such folder" / "shot.png", "cannot be opened: No such file or directory"},
      {dir_ / "pipe.png", "it is a FIFO (named pipe), not a regular file"},
      {"/dev/full", "it is a character device, not a regular file"},
      {dir_, "it is a folder, not a regular file"},
      {store, "it is the progress store's own file"},
      {store.string() + ".bak", "it is the progress store's own file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.png.string());
    write_file(dir_ / "script.json", R"([{"call": "MainCamera.CurrencySystem.onehundredinappPurchase"}, {"screenshot": ")" +
                                         c.png.string() + R"("}, {"dump": ["frame", "prefs.Coins"]}])");
    const fs::path keeper = fs::path(BOINGY_TEST_DIR) / "scenes/keeper.json";
    const Outcome o = run_boingy(
        {"run", "--scene", keeper.string(), "--script", (dir_ / "script.json").string(), "--store", store.string()}, dir_);
    EXPECT_EQ(o.exit_code, 1) << o.err;
    EXPECT_NE(o.err.find("boingy run: the screenshot " + c.png.string() + " was not taken: " + c.reason), std::string::npos)
        << o.err;
    EXPECT_EQ(o.out.substr(0, 10), "{\"frame\":0") << "the run goes on";
  }
  EXPECT_TRUE(fs::is_fifo(dir_ / "pipe.png"));
  // The store was never written over: it still holds every pack paid.
  write_file(dir_ / "script.json", R"([{"dump": ["prefs.Coins"]}])");
  const fs::path keeper = fs::path(BOINGY_TEST_DIR) / "scenes/keeper.json";
  const Outcome o = run_boingy(
      {"run", "--scene", keeper.string(), "--script", (dir_ / "script.json").string(), "--store", store.string()}, dir_);
  EXPECT_EQ(o.exit_code, 0) << o.err;
  EXPECT_EQ(o.out, "{\"prefs.Coins\":" + std::to_string(500 * std::size(cases)) + "}\n");
}

// Two labels of the same white text on a white box, one outlined in black: only the outlined one
// shows dark pixels round its letters. The camera stands 40 units from the hero, over two view
// widths (16 units), so the veil covers the world box in full; the screen box is drawn over the
// veil.
TEST_F(Screenshot, AnOutlineRingsALabelAndTheVeilCoversOnlyTheWorld) {
  write_file(dir_ / "marks.json", R"({
    "view": {"height": 9, "logical": [320, 180], "background": "#336699", "veil": "#102030", "camera": "Cam",
             "hero": "Far"},
    "objects": [
      {"name": "Cam", "position": [0, 0, -10]},
      {"name": "Far", "position": [40, 0]},
      {"name": "Crate", "position": [-6, 3], "look": {"color": "#ff0000", "size": [2, 2]}},
      {"name": "Hud", "look": {"screen": true}, "children": [
        {"name": "Card", "position": [0, -40], "look": {"color": "#ffffff", "size": [320, 100]}},
        {"name": "Plain", "position": [-80, -40], "text": {"value": "HELLO"},
         "look": {"size": [120, 40], "text_size": 24, "text_color": "#ffffff"}},
        {"name": "Ringed", "position": [80, -40], "text": {"value": "HELLO"},
         "look": {"size": [120, 40], "text_size": 24, "text_color": "#ffffff", "text_outline": "#000000"}}
      ]}
    ]})");
  const fs::path png = dir_ / "marks.png";
  const Outcome o = run(R"([{"screenshot": ")" + png.string() + R"("}])", dir_ / "marks.json");
  ASSERT_EQ(o.exit_code, 0) << o.err;
  const Surface shot = read_png(png);
  ASSERT_TRUE(shot) << IMG_GetError();
  auto dark = [&](int x0, int x1) {
    int n = 0;
    for (int y = 110; y < 150; ++y) {
      for (int x = x0; x < x1; ++x) n += near(pixel(*shot, x, y), {0, 0, 0}, 60) ? 1 : 0;
    }
    return n;
  };
  EXPECT_EQ(dark(20, 140), 0) << "the plain label is white on white";
  EXPECT_GT(dark(180, 300), 50) << "the outlined one is ringed in black";
  EXPECT_TRUE(near(pixel(*shot, 40, 30), {0x10, 0x20, 0x30}, 3)) << "the world box, at pixels 20..60 x 10..50, is veiled";
  EXPECT_TRUE(near(pixel(*shot, 10, 170), {0xff, 0xff, 0xff}, 3)) << "the screen box is drawn over the veil";
}

// An input field's text longer than the field is cut at the field's edges and shows its end; a
// label that is not a field is drawn whole.
TEST_F(Screenshot, AFieldsTextKeepsInsideItsBoxShowingItsEnd) {
  write_file(dir_ / "field.json", R"({
    "view": {"logical": [320, 180], "background": "#ffffff"},
    "objects": [
      {"name": "Hud", "look": {"screen": true}, "children": [
        {"name": "Field", "position": [0, 40], "input": true, "text": {"value": "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWX"},
         "look": {"size": [100, 40], "text_size": 20, "text_color": "#000000"}},
        {"name": "Label", "position": [0, -40], "text": {"value": "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW"},
         "look": {"size": [100, 40], "text_size": 20, "text_color": "#000000"}}
      ]}
    ]})");
  const fs::path png = dir_ / "field.png";
  const Outcome o = run(R"([{"screenshot": ")" + png.string() + R"("}])", dir_ / "field.json");
  ASSERT_EQ(o.exit_code, 0) << o.err;
  const Surface shot = read_png(png);
  ASSERT_TRUE(shot) << IMG_GetError();
  auto dark = [&](int x0, int x1, int y0, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) n += near(pixel(*shot, x, y), {0, 0, 0}, 100) ? 1 : 0;
    }
    return n;
  };
  // The field lies from x 110 to 210 and y 30 to 70, the label from y 110 to 150.
  EXPECT_EQ(dark(0, 110, 30, 70) + dark(210, 320, 30, 70), 0) << "nothing of the field's text outside it";
  EXPECT_GT(dark(112, 208, 30, 70), 100) << "its text inside";
  EXPECT_GT(dark(0, 110, 110, 150), 50) << "a label runs past its box";
}

}  // namespace
