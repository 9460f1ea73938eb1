// Where things land: the logical screen that covers a window of any shape (and SDL's renderer
// painting it to the edges), anchored screen space, which button or input field the pointer finds,
// in screen and world space, and how much of the view's veil covers the world.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

#include <SDL.h>
#include <gtest/gtest.h>

#include "app/game_components.h"
#include "boingy_process.h"
#include "engine/memory_store.h"
#include "engine/scene_loader.h"
#include "frontend/layout/draw_list.h"
#include "frontend/layout/geometry.h"
#include "game_services.h"
#include "platform/calendar.h"
#include "runner/hero_controller.h"

namespace {

namespace fs = std::filesystem;
using namespace boingy;
using namespace boingy::frontend;

// The expected values follow one rule: scale is the smaller of output width / 1280 and output
// height / 720, with the output taken as at least 1x1, and size is the output divided by that
// scale. For 1024x768 the ratios are 0.8 and about 1.07, so the scale is 0.8 and the screen
// 1280x960. Taking the larger ratio would cut off part of the laid-out rectangle instead of adding
// room around it.
TEST(Screen, CoversEveryShapeAndGrowsAlongItsLongerSide) {
  struct Case {
    int output_w, output_h;
    // The logical screen's size, in the units the scene is laid out in; scale is output pixels to
    // one of those units.
    Vec2 size;
    float scale;
  };
  const Case cases[] = {
      {1280, 720, {1280, 720}, 1},
      {1920, 1080, {1280, 720}, 1.5f},
      {640, 360, {1280, 720}, 0.5f},
      {2532, 1170, {2532 * 720.0f / 1170, 720}, 1170 / 720.0f},  // a 19.5:9 phone: more to the sides
      {1024, 768, {1280, 960}, 0.8f},                            // a 4:3 tablet: more above and below
      {1281, 720, {1281, 720}, 1},
      {720, 1280, {1280, 1280 * 1280 / 720.0f}, 720 / 1280.0f},  // a phone held upright
      {0, 0, {1280, 1280}, 1 / 1280.0f},                         // taken as one pixel
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.output_w) + "x" + std::to_string(c.output_h));
    // The pixel density and the insets are left at their defaults here, which is why window_scale
    // has to equal scale below.
    const Screen s = fit_screen(c.output_w, c.output_h, {1280, 720});
    EXPECT_FLOAT_EQ(s.size.x, c.size.x);
    EXPECT_FLOAT_EQ(s.size.y, c.size.y);
    EXPECT_FLOAT_EQ(s.scale, c.scale);
    EXPECT_FLOAT_EQ(s.window_scale, s.scale) << "one pixel to a window unit";
    // It covers the output exactly, and the laid-out rectangle fits inside it.
    EXPECT_NEAR(s.size.x * s.scale, std::max(c.output_w, 1), 1e-3);
    // Size comes from a division by the scale and is multiplied back here, so float rounding
    // allows only a near match. The same std::max as for the width turns the 0x0 output into one
    // pixel.
    EXPECT_NEAR(s.size.y * s.scale, std::max(c.output_h, 1), 1e-3);
    EXPECT_GE(s.size.x, 1280);
    EXPECT_GE(s.size.y, 720);
  }
}

// Two scales are kept apart: scale counts output pixels to a logical unit (2000 / 1280 = 1.5625),
// window_scale counts window units (half that, 0.78125). Drawing needs the first. Pointer
// positions and insets arrive in window units and need the second, so mixing them up would put
// clicks off by the display's density.
TEST(Screen, OnAHighDensityDisplayIsWorkedOutInPixelsAndMapsWindowUnits) {
  // A window of 1000x720 units with two pixels to each.
  const Screen s = fit_screen(2000, 1440, {1280, 720}, 2, {10, 0, 0, 30});
  EXPECT_FLOAT_EQ(s.size.x, 1280);
  EXPECT_FLOAT_EQ(s.size.y, 1440 * 1280 / 2000.0f);
  EXPECT_FLOAT_EQ(s.scale, 2000 / 1280.0f);
  EXPECT_FLOAT_EQ(s.window_scale, 1000 / 1280.0f);
  // The far corner is (1280, 921.6) in logical units; times 0.78125 that is the window's own
  // 1000x720.
  const Vec2 corner = s.to_window(s.size);
  EXPECT_FLOAT_EQ(corner.x, 1000);
  EXPECT_FLOAT_EQ(corner.y, 720);
  const Vec2 back = s.to_logical(s.to_window({100, 600}));
  EXPECT_NEAR(back.x, 100, 1e-3);
  EXPECT_NEAR(back.y, 600, 1e-3);
  // Insets are given in the order top, right, bottom, left. Dividing by window_scale makes them
  // logical: 10 / 0.78125 = 12.8 and 30 / 0.78125 = 38.4.
  EXPECT_FLOAT_EQ(s.safe.top, 10 * 1280 / 1000.0f) << "insets come in window units";
  EXPECT_FLOAT_EQ(s.safe.left, 30 * 1280 / 1000.0f);
  // Each inset is judged by itself, so three unusable ones leave the left inset of 20 as it is.
  // The right one is cut to 1280 / 4 = 320.
  const Screen odd = fit_screen(1280, 720, {1280, 720}, 1, {-5, 1e6f, std::nanf(""), 20});
  EXPECT_FLOAT_EQ(odd.safe.top, 0) << "no negative inset";
  EXPECT_FLOAT_EQ(odd.safe.right, 320) << "at most a quarter of the screen";
  EXPECT_FLOAT_EQ(odd.safe.bottom, 0) << "not a number: none";
  EXPECT_FLOAT_EQ(odd.safe.left, 20);
}

TEST(Screen, TheRendererScaledToItPaintsTheOutputToItsLastPixel) {
  // The dummy driver needs no display, so the test runs on a machine without one. The hint has to
  // come before SDL_Init, which is where the video driver is chosen.
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
  ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
  // Most of these sizes give a scale that is not a round number, where a scaled edge may fall a
  // fraction of a pixel short of the output's edge.
  for (const auto& [w, h] : {std::pair{1280, 720}, {2532, 1170}, {844, 390}, {1024, 768}, {1281, 720}, {390, 844}, {333, 777}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(surface, nullptr) << SDL_GetError();
    // A software renderer draws into the surface's own memory, so the result can be read back
    // pixel by pixel.
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    ASSERT_NE(renderer, nullptr) << SDL_GetError();
    // Clear to black first: a pixel the white rectangle does not reach then stays black and is
    // found below.
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    const Screen s = fit_screen(w, h, {1280, 720});
    // From here on SDL multiplies drawing coordinates by the scale, so the rectangle can be given
    // in logical units, as the size of the whole screen.
    SDL_RenderSetScale(renderer, s.scale, s.scale);
    const SDL_FRect whole{0, 0, s.size.x, s.size.y};
    SDL_SetRenderDrawColor(renderer, 255, 255, 255, 255);
    SDL_RenderFillRectF(renderer, &whole);
    // SDL may queue render commands; without the flush the surface could be read before the
    // rectangle has been painted.
    SDL_RenderFlush(renderer);
    const auto pixel = [&](int x, int y) {
      // The pitch is a row's length in bytes and may include padding, so it is divided by 4 to
      // step in 32-bit pixels. The mask drops the alpha byte and leaves the colour.
      return static_cast<const Uint32*>(surface->pixels)[y * surface->pitch / 4 + x] & 0xffffffu;
    };
    // The corners and the middles of the bottom and right edges. Those two far edges are where
    // rounding down would leave an unpainted line.
    for (const auto& [x, y] : {std::pair{0, 0}, {w - 1, 0}, {0, h - 1}, {w - 1, h - 1}, {w / 2, h - 1}, {w - 1, h / 2}}) {
      EXPECT_EQ(pixel(x, y), 0xffffffu) << "a black pixel at (" << x << ", " << y << ")";
    }
    // The renderer draws into the surface, so it goes first.
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
  }
  SDL_Quit();
}

// An anchor of -1 or 1 on an axis moves a point with that edge of the screen, and 0 keeps it with
// the centre. On the 400x180 screen the centre is x = 200 and each side gains 40, so [150, 80]
// anchored right lands at 200 + 150 + 40 = 390. Insets push only what is anchored to their edge:
// the left inset of 30 moves 10 to 40, while the centred point stays at 210.
TEST(Projection, AnchorsKeepScreenSpaceWhereTheSceneSaysAndTheWorldShowsMore) {
  View view;
  view.height = 9;
  view.logical_width = 320;
  view.logical_height = 180;
  const Vec2 design{320, 180};
  struct Case {
    const char* what;
    Screen screen;
    Vec2 top_left, top_right, bottom, centre;  // where [-150, 80], [150, 80], [0, -80], [10, 10] land by their anchors
    float world_x;                             // where the camera's x plus 2 world units lands
  };
  const Case cases[] = {
      {"the laid-out shape", fit_screen(320, 180, design), {10, 10}, {310, 10}, {160, 170}, {170, 80}, 200},
      {"wider", fit_screen(400, 180, design), {10, 10}, {390, 10}, {200, 170}, {210, 80}, 240},
      {"taller", fit_screen(320, 240, design), {10, 10}, {310, 10}, {160, 230}, {170, 110}, 200},
      {"wider, twice the pixels", fit_screen(800, 360, design), {10, 10}, {390, 10}, {200, 170}, {210, 80}, 240},
      {"wider, with a notch on the left and a bar at the bottom",
       fit_screen(400, 180, design, 1, {0, 0, 12, 30}),
       {40, 10},
       {390, 10},
       {200, 158},
       {210, 80},
       240},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The camera stands at x = 5, so the world point x = 7 checked below is 2 units, or 40 pixels,
    // right of the screen's centre.
    const Projection p(view, {5, 5}, c.screen);
    const auto expect = [](Vec2 got, Vec2 want, const char* which) {
      EXPECT_FLOAT_EQ(got.x, want.x) << which;
      EXPECT_FLOAT_EQ(got.y, want.y) << which;
    };
    expect(p.screen({-150, 80}, {-1, 1}), c.top_left, "top-left");
    expect(p.screen({150, 80}, {1, 1}), c.top_right, "top-right");
    expect(p.screen({0, -80}, {0, -1}), c.bottom, "bottom");
    // Without an anchor a point is placed from the centre, and y grows upwards: on the 240-high
    // screen it lands at 120 - 10 = 110.
    expect(p.screen({10, 10}), c.centre, "centre");
    EXPECT_FLOAT_EQ(p.world({7, 5}).x, c.world_x) << "20 pixels a world unit, from the screen's centre";
    EXPECT_FLOAT_EQ(p.pixels_per_unit(), 20) << "the view's height spans its logical height, however tall the screen";
  }
}

// The view: 320x180 logical pixels for 9 world units (20 pixels a unit), the camera at (10, 5), so
// world (x, y) is at pixel (160 + 20 (x - 10), 90 - 20 (y - 5)) and screen (x, y) at (160 + x, 90 - y).
constexpr const char* kScene = R"({
  "view": {"height": 9, "logical": [320, 180], "camera": "MainCamera"},
  "objects": [
    {"name": "MainCamera", "position": [10, 5], "components": [{"type": "Pause"}]},
    {"name": "Crate", "position": [12, 6], "button": "MainCamera.Pause.PauseGame", "look": {"color": "#ff0000", "size": [2, 2]}},
    {"name": "Under", "position": [6, 6], "button": "MainCamera.Pause.PauseGame", "look": {"color": "#000000", "size": [2, 2], "layer": 1}},
    {"name": "Over", "position": [6, 6], "button": "MainCamera.Pause.PauseGame", "look": {"color": "#ffffff", "size": [1, 1], "layer": 2}},
    {"name": "Wide", "position": [8, 2], "scale": [-2, 1], "button": "MainCamera.Pause.PauseGame", "look": {"size": [1, 1]}},
    {"name": "Ghost", "position": [10, 2], "shown": false, "button": "MainCamera.Pause.PauseGame", "look": {"size": [1, 1]}},
    {"name": "Scenery", "position": [14, 8], "look": {"color": "#00ff00", "size": [1, 1]}},
    {"name": "Hud", "look": {"screen": true}, "children": [
      {"name": "Panel", "position": [-120, 60], "button": "MainCamera.Pause.ContinueGame", "look": {"size": [40, 20]},
       "children": [{"name": "Caption", "text": {"value": "go"}, "look": {"size": [40, 20]}}]},
      {"name": "Field", "position": [100, -60], "input": true, "look": {"size": [80, 20]}},
      {"name": "OverCrate", "position": [40, 20], "button": "MainCamera.Pause.ContinueGame", "look": {"size": [4, 4], "layer": -100}},
      {"name": "Corner", "position": [-150, 80], "look": {"anchor": "top-left"}, "children": [
        {"name": "CornerButton", "button": "MainCamera.Pause.ContinueGame", "look": {"size": [16, 16]}}
      ]},
      {"name": "WhileGhost", "position": [-20, -20], "button": "MainCamera.Pause.ContinueGame",
       "look": {"size": [10, 10], "while": {"shown": "Ghost"}}},
      {"name": "WhileLevel", "position": [20, -20], "button": "MainCamera.Pause.ContinueGame",
       "look": {"size": [10, 10], "while": {"field": "Levels.BoingeyControlls.speedUp", "at_least": 3}}}
    ]},
    {"name": "Levels", "components": [{"type": "BoingeyControlls"}]}
  ]})";

// Loads kScene and asks what lies under a point. The draw list is built once, yet the tests move,
// show and hide objects and swap screen_ afterwards, so they also check that a query goes by the
// objects' present state. Members are destroyed in reverse order of declaration: the list before
// the scene it was built from, and the scene before the services that loaded it.
class HitTest : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = testing_support::make_temp_dir("boingy-hit");
    testing_support::write_file(dir_ / "s.json", kScene);
    scene_ = game_.load(dir_ / "s.json");
    list_ = std::make_unique<DrawList>(*scene_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // The projection is worked out anew for each query, so a moved camera or a replaced screen_
  // counts at once. A null result becomes "nothing", which lets a table of names cover misses too.
  std::string hit(Vec2 at) const {
    const Object* o = hit_test(*list_, *scene_, list_->projection(scene_->view(), screen_), at);
    return o == nullptr ? "nothing" : o->name();
  }
  // Returns the first object of that name. An unknown name throws, so a misspelling fails the test
  // with the name in the message.
  Object& named(const std::string& name) const {
    for (const auto& o : scene_->objects()) {
      if (o->name() == name) return *o;
    }
    throw std::runtime_error(name);
  }

  fs::path dir_;
  test::GameServices game_;
  std::unique_ptr<Scene> scene_;
  std::unique_ptr<DrawList> list_;
  // One logical pixel to one output pixel, so the coordinates in the tests are those worked out
  // above kScene.
  Screen screen_ = fit_screen(320, 180, {320, 180});
};

// The points come from the scene's numbers. Crate at world (12, 6) has its centre at pixel (160 +
// 40, 90 - 20) = (200, 70), and its 2x2 units make 40x40 pixels: x from 180 to 220, y from 50 to
// 90. OverCrate has the same centre and layer -100 and still wins, because screen space comes
// before the world whatever the layers.
TEST_F(HitTest, FindsTheTopmostShownButtonOrFieldUnderThePointer) {
  struct Case {
    Vec2 at;
    const char* expected;
    const char* why;
  };
  const Case cases[] = {
      {{185, 55}, "Crate", "a world button, 40x40 pixels from (180, 50)"},
      {{219.5f, 89.5f}, "Crate", "its far corner"},
      {{220.5f, 70}, "nothing", "just past it"},
      {{200, 70}, "OverCrate", "a screen-space button over a world one, whatever their layers"},
      {{80, 70}, "Over", "the higher layer of two world buttons"},
      {{65, 70}, "Under", "the lower one around it"},
      {{125, 150}, "Wide", "a negative scale still widens the button: 40 pixels from 100"},
      {{162, 150}, "nothing", "a hidden button is not there"},
      {{245, 30}, "nothing", "an object without a button does not take the pointer"},
      {{25, 25}, "Panel", "a screen-space button, 40x20 from (20, 20); its label drawn over it does not hide it"},
      {{255, 145}, "Field", "an input field, 80x20 from (220, 140)"},
      {{-5, 25}, "nothing", "off the logical screen"},
  };
  for (const Case& c : cases) EXPECT_EQ(hit(c.at), c.expected) << c.why << " at (" << c.at.x << ", " << c.at.y << ")";
}

TEST_F(HitTest, OnAWiderScreenButtonsAreFoundWhereTheyAreDrawn) {
  // 400x180: 40 more pixels on each side. The world's centre and the centred screen space move
  // right by 40; the top-left corner's button stays at the corner, its anchor inherited.
  EXPECT_EQ(hit({10, 10}), "CornerButton");
  // The scale is the smaller of 1200 / 320 = 3.75 and 540 / 180 = 3, so the logical screen is
  // 400x180. The points below stay in logical units although the output is three times as large.
  screen_ = fit_screen(1200, 540, {320, 180});
  const struct {
    Vec2 at;
    const char* expected;
  } cases[] = {
      {{10, 10}, "CornerButton"}, {{225, 55}, "Crate"},  {{185, 55}, "nothing"},
      {{65, 25}, "Panel"},        {{25, 25}, "nothing"}, {{-5, 25}, "nothing"},
  };
  for (const auto& c : cases) EXPECT_EQ(hit(c.at), c.expected) << "at (" << c.at.x << ", " << c.at.y << ")";
}

TEST_F(HitTest, AButtonWhoseLooksWhileDoesNotHoldIsNotThere) {
  // Levels carries one component, a BoingeyControlls, and the first is taken. The cast is
  // unchecked, so another component put before it in kScene would break this test.
  auto& levels = [&]() -> HeroController& {
    for (Component* c : named("Levels").components()) return static_cast<HeroController&>(*c);
    throw std::runtime_error("no controls");
  }();
  // WhileGhost: 10x10 pixels from (135, 105), drawn while Ghost is shown; WhileLevel from (175,
  // 105), while the speed levels bought are at least 3.
  EXPECT_EQ(hit({140, 110}), "nothing") << "Ghost is hidden";
  // The condition is worked out at the time of the query: showing Ghost is enough, and the draw
  // list is not rebuilt.
  named("Ghost").show();
  EXPECT_EQ(hit({140, 110}), "WhileGhost");
  levels.speedUp = 2;
  EXPECT_EQ(hit({180, 110}), "nothing") << "2 is less than 3";
  levels.speedUp = 3;
  EXPECT_EQ(hit({180, 110}), "WhileLevel");
  // WhileLevel's own condition still holds here; hiding its parent Hud is what takes it away.
  named("Hud").hide();
  EXPECT_EQ(hit({180, 110}), "nothing") << "the condition does not show what the scene hides";
}

TEST_F(HitTest, WorldButtonsMoveWithTheCameraAndScreenButtonsStay) {
  // One unit to the right moves the world 20 pixels to the left: Crate now spans x from 160 to
  // 200, so 165 finds it. Panel is in screen space and keeps its place.
  named("MainCamera").set_position({11, 5, 0});
  EXPECT_EQ(hit({165, 55}), "Crate");
  EXPECT_EQ(hit({185, 30}), "nothing");
  EXPECT_EQ(hit({25, 25}), "Panel");
  named("Hud").hide();
  EXPECT_EQ(hit({25, 25}), "nothing");
}

// The view names its camera; the front end looks for no component or name of the game's.
TEST_F(HitTest, TheCameraIsTheOneTheViewNamesElseTheOrigin) {
  // Two objects on different sides of the origin show which one was taken. At 20 pixels a unit, a
  // camera at x = 4 puts the origin at 160 - 80, and one at -8 puts it at 160 + 160. With no
  // camera key it lands at 160, although an object called MainCamera is there.
  const std::string objects =
      R"({"name": "MainCamera", "position": [-8, 0]}, {"name": "Cam", "position": [4, 0], "components": [{"type": "CameraControll"}]})";
  struct Case {
    std::string view;
    float expected_x;  // where world x = 0 lands
  };
  const Case cases[] = {{R"("camera": "Cam", )", 160 - 80}, {R"("camera": "MainCamera", )", 160 + 160}, {"", 160}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.view);
    // Each view text brings its own trailing comma, so it fits in front of "height", and the empty
    // one leaves valid JSON.
    testing_support::write_file(
        dir_ / "c.json", R"({"view": {)" + c.view + R"("height": 9, "logical": [320, 180]}, "objects": [)" + objects + "]}");
    auto scene = game_.load(dir_ / "c.json");
    const DrawList list(*scene);
    EXPECT_FLOAT_EQ(list.projection(scene->view(), fit_screen(320, 180, {320, 180})).world({0, 5}).x, c.expected_x);
  }
}

// The view is 16 units wide (9 high at 320x180): no veil within one width of the hero, all of it
// from two, the way between in proportion; a view without a veil never veils.
TEST_F(HitTest, TheVeilCoversTheWorldAsFarAsTheCameraIsFromTheHero) {
  // The camera stays at the origin, so the hero's position is also its offset from the camera.
  const std::string objects = R"({"name": "Cam", "position": [0, 0]}, {"name": "Hero", "position": [0, 0]})";
  struct Case {
    std::string view;
    Vec3 hero;
    float expected;
  };
  const std::string veiled = R"("veil": "#000000", "camera": "Cam", "hero": "Hero", )";
  // At a distance of 24 the veil is (24 - 16) / 16 = 0.5. That case is straight down, so the
  // view's width is the measure in every direction, not its height of 9. Exactly 16 still gives 0,
  // exactly 32 gives 1, and farther off it stays at 1.
  const Case cases[] = {
      {veiled, {4.5f, 1, 0}, 0}, {veiled, {16, 0, 0}, 0},    {veiled, {0, -24, 0}, 0.5f},
      {veiled, {32, 0, 0}, 1},   {veiled, {-1000, 0, 0}, 1}, {R"("camera": "Cam", "hero": "Hero", )", {1000, 0, 0}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.view + std::to_string(c.hero.x) + ", " + std::to_string(c.hero.y));
    testing_support::write_file(
        dir_ / "v.json", R"({"view": {)" + c.view + R"("height": 9, "logical": [320, 180]}, "objects": [)" + objects + "]}");
    auto scene = game_.load(dir_ / "v.json");
    // The hero is moved after loading and before the veil is asked for, so the value has to come
    // from where the objects are now.
    for (const auto& o : scene->objects()) {
      if (o->name() == "Hero") o->set_position(c.hero);
    }
    EXPECT_FLOAT_EQ(DrawList(*scene).veil(scene->view()), c.expected);
  }
}

}  // namespace
