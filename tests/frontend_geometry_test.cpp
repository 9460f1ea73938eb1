// Where things land: the letterbox that fits the logical screen into a window (checked against
// SDL's own), which button or input field the pointer finds, in screen and world space, and how
// much of the view's veil covers the world.
#include <filesystem>
#include <memory>
#include <string>

#include <SDL.h>
#include <gtest/gtest.h>

#include "app/game_components.h"
#include "boingy_process.h"
#include "engine/memory_store.h"
#include "engine/scene_loader.h"
#include "frontend/draw_list.h"
#include "frontend/geometry.h"
#include "platform/calendar.h"
#include "runner/boingey_controlls.h"

namespace {

namespace fs = std::filesystem;
using namespace boingy;
using namespace boingy::frontend;

TEST(Letterbox, FitsTheLogicalScreenAsSdlDoes) {
  struct Case {
    int window_w, window_h;
    Rect picture;
    float scale;
  };
  const Case cases[] = {
      {1280, 720, {0, 0, 1280, 720}, 1},
      {1920, 1080, {0, 0, 1920, 1080}, 1.5f},
      {640, 360, {0, 0, 640, 360}, 0.5f},
      {1000, 900, {0, 169, 1000, 562}, 1000.0f / 1280},  // bars above and below
      {2000, 720, {360, 0, 1280, 720}, 1},               // bars left and right
      {1281, 720, {0, 0, 1280, 720}, 1},                 // a one-unit bar, on the right
      {720, 1280, {0, 437, 720, 405}, 720.0f / 1280},    // a phone held upright
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.window_w) + "x" + std::to_string(c.window_h));
    const Letterbox box = fit_logical(c.window_w, c.window_h, 1280, 720);
    EXPECT_FLOAT_EQ(box.scale, c.scale);
    EXPECT_FLOAT_EQ(box.picture.x, c.picture.x);
    EXPECT_FLOAT_EQ(box.picture.y, c.picture.y);
    EXPECT_FLOAT_EQ(box.picture.w, c.picture.w);
    EXPECT_FLOAT_EQ(box.picture.h, c.picture.h);
    // The logical screen's corners land on the picture's, and back.
    const Vec2 far = box.to_window({1280, 720});
    EXPECT_NEAR(far.x, c.picture.x + c.picture.w, 1);
    EXPECT_NEAR(far.y, c.picture.y + c.picture.h, 1);
    const Vec2 back = box.to_logical(box.to_window({100, 600}));
    EXPECT_NEAR(back.x, 100, 1e-3);
    EXPECT_NEAR(back.y, 600, 1e-3);
  }
}

TEST(Letterbox, AgreesWithSdlsLogicalSizeOnEveryShape) {
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
  ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
  for (const auto& [w, h] : {std::pair{1280, 720}, {1000, 900}, {2000, 720}, {1281, 720}, {720, 1280}, {333, 777}, {1919, 1201}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    SDL_Window* window = SDL_CreateWindow("t", 0, 0, w, h, SDL_WINDOW_HIDDEN);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    ASSERT_NE(renderer, nullptr) << SDL_GetError();
    SDL_RenderSetLogicalSize(renderer, 1280, 720);
    SDL_Rect viewport;
    float sx = 0, sy = 0;
    SDL_RenderGetViewport(renderer, &viewport);
    SDL_RenderGetScale(renderer, &sx, &sy);
    const Letterbox box = fit_logical(w, h, 1280, 720);
    // SDL keeps the viewport in logical pixels: the picture's offset divided by the scale.
    EXPECT_NEAR(box.picture.x / box.scale, viewport.x, 1);
    EXPECT_NEAR(box.picture.y / box.scale, viewport.y, 1);
    EXPECT_FLOAT_EQ(box.scale, sx);
    EXPECT_FLOAT_EQ(box.scale, sy);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
  }
  SDL_Quit();
}

TEST(Letterbox, OnAHighDensityDisplayIsWorkedOutInPixelsAndGivenInWindowUnits) {
  // A window of 1000x720 units with two pixels to each: SDL fits the logical screen into 2000x1440
  // pixels, which puts the picture half a unit lower than fitting it into 1000x720 would.
  const Letterbox box = in_window_units(fit_logical(2000, 1440, 1280, 720), 2);
  EXPECT_FLOAT_EQ(box.scale, 1000.0f / 1280);
  EXPECT_FLOAT_EQ(box.picture.x, 0);
  EXPECT_FLOAT_EQ(box.picture.y, 78.5f);
  EXPECT_FLOAT_EQ(box.picture.w, 1000);
  EXPECT_FLOAT_EQ(box.picture.h, 562.5f);
  const Vec2 centre = box.to_window({640, 360});
  EXPECT_FLOAT_EQ(centre.x, 500);
  EXPECT_FLOAT_EQ(centre.y, 78.5f + 281.25f);
  EXPECT_FLOAT_EQ(fit_logical(1000, 720, 1280, 720).picture.y, 79) << "in window units it rounds otherwise";
}

// The view: 320x180 logical pixels for 9 world units (20 pixels a unit), the camera at (10, 5), so
// world (x, y) is at pixel (160 + 20 (x - 10), 90 - 20 (y - 5)) and screen (x, y) at (160 + x, 90 - y).
constexpr const char* kScene = R"({
  "view": {"height": 9, "logical": [320, 180]},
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
      {"name": "WhileGhost", "position": [-20, -20], "button": "MainCamera.Pause.ContinueGame",
       "look": {"size": [10, 10], "while": {"shown": "Ghost"}}},
      {"name": "WhileLevel", "position": [20, -20], "button": "MainCamera.Pause.ContinueGame",
       "look": {"size": [10, 10], "while": {"field": "Levels.BoingeyControlls.speedUp", "at_least": 3}}}
    ]},
    {"name": "Levels", "components": [{"type": "BoingeyControlls"}]}
  ]})";

class HitTest : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = testing_support::make_temp_dir("boingy-hit");
    testing_support::write_file(dir_ / "s.json", kScene);
    register_game_components(registry_);
    scene_ = load_scene(dir_ / "s.json", registry_, Platform{store_, calendar_, browser_, settings_}, log_);
    list_ = std::make_unique<DrawList>(*scene_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string hit(Vec2 at) const {
    const Object* o = hit_test(*list_, *scene_, list_->projection(scene_->view()), at);
    return o == nullptr ? "nothing" : o->name();
  }
  Object& named(const std::string& name) const {
    for (const auto& o : scene_->objects()) {
      if (o->name() == name) return *o;
    }
    throw std::runtime_error(name);
  }

  struct NoBrowser final : Browser {
    void open(std::string_view) override {}
  };
  fs::path dir_;
  Registry registry_;
  MemoryStore store_;
  SystemCalendar calendar_;
  NoBrowser browser_;
  Settings settings_;
  Log log_;
  std::unique_ptr<Scene> scene_;
  std::unique_ptr<DrawList> list_;
};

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

TEST_F(HitTest, AButtonWhoseLooksWhileDoesNotHoldIsNotThere) {
  auto& levels = [&]() -> BoingeyControlls& {
    for (Component* c : named("Levels").components()) return static_cast<BoingeyControlls&>(*c);
    throw std::runtime_error("no controls");
  }();
  // WhileGhost: 10x10 pixels from (135, 105), drawn while Ghost is shown; WhileLevel from (175,
  // 105), while the speed levels bought are at least 3.
  EXPECT_EQ(hit({140, 110}), "nothing") << "Ghost is hidden";
  named("Ghost").show();
  EXPECT_EQ(hit({140, 110}), "WhileGhost");
  levels.speedUp = 2;
  EXPECT_EQ(hit({180, 110}), "nothing") << "2 is less than 3";
  levels.speedUp = 3;
  EXPECT_EQ(hit({180, 110}), "WhileLevel");
  named("Hud").hide();
  EXPECT_EQ(hit({180, 110}), "nothing") << "the condition does not show what the scene hides";
}

TEST_F(HitTest, WorldButtonsMoveWithTheCameraAndScreenButtonsStay) {
  named("MainCamera").set_position({11, 5, 0});
  EXPECT_EQ(hit({165, 55}), "Crate");
  EXPECT_EQ(hit({185, 30}), "nothing");
  EXPECT_EQ(hit({25, 25}), "Panel");
  named("Hud").hide();
  EXPECT_EQ(hit({25, 25}), "nothing");
}

TEST_F(HitTest, TheCameraIsTheCameraControllCarrierBeforeMainCamera) {
  struct Case {
    std::string objects;
    float expected_x;  // where world x = 0 lands
  };
  const Case cases[] = {
      {R"({"name": "MainCamera", "position": [-8, 0]}, {"name": "Cam", "position": [4, 0], "components": [{"type": "CameraControll"}]})", 160 - 80},
      {R"({"name": "Other", "position": [4, 0]}, {"name": "MainCamera", "position": [-8, 0]})", 160 + 160},
      {R"({"name": "Other", "position": [4, 0]})", 160},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.objects);
    testing_support::write_file(dir_ / "c.json", R"({"view": {"height": 9, "logical": [320, 180]}, "objects": [)" + c.objects + "]}");
    auto scene = load_scene(dir_ / "c.json", registry_, Platform{store_, calendar_, browser_, settings_}, log_);
    const DrawList list(*scene);
    EXPECT_FLOAT_EQ(list.projection(scene->view()).world({0, 5}).x, c.expected_x);
  }
}

// The view is 16 units wide (9 high at 320x180): no veil within one width of the target, all of it
// from two, the way between in proportion; a view without a veil, or a camera that follows
// nothing, never veils.
TEST_F(HitTest, TheVeilCoversTheWorldAsFarAsTheCameraIsFromWhatItFollows) {
  const std::string objects =
      R"({"name": "Cam", "position": [0, 0], "components": [{"type": "CameraControll", "fields": {"target": "Hero"}}]},
         {"name": "Hero", "position": [0, 0]})";
  struct Case {
    std::string view;
    Vec3 hero;
    float expected;
  };
  const std::string veiled = R"("veil": "#000000", )";
  const Case cases[] = {
      {veiled, {4.5f, 1, 0}, 0},   {veiled, {16, 0, 0}, 0},  {veiled, {0, -24, 0}, 0.5f},
      {veiled, {32, 0, 0}, 1},     {veiled, {-1000, 0, 0}, 1}, {"", {1000, 0, 0}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.view + std::to_string(c.hero.x) + ", " + std::to_string(c.hero.y));
    testing_support::write_file(dir_ / "v.json", R"({"view": {)" + c.view + R"("height": 9, "logical": [320, 180]}, "objects": [)" + objects + "]}");
    auto scene = load_scene(dir_ / "v.json", registry_, Platform{store_, calendar_, browser_, settings_}, log_);
    for (const auto& o : scene->objects()) {
      if (o->name() == "Hero") o->set_position(c.hero);
    }
    EXPECT_FLOAT_EQ(DrawList(*scene).veil(scene->view()), c.expected);
  }
  testing_support::write_file(dir_ / "v.json", R"({"view": {"veil": "#000000"}, "objects": [
      {"name": "Cam", "components": [{"type": "CameraControll"}]}, {"name": "Far", "position": [1000, 0]}]})");
  auto alone = load_scene(dir_ / "v.json", registry_, Platform{store_, calendar_, browser_, settings_}, log_);
  EXPECT_FLOAT_EQ(DrawList(*alone).veil(alone->view()), 0) << "a camera that follows nothing";
}

}  // namespace
