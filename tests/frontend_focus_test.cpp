// Playing without a pointer: the focus ring's walk between buttons, the keys and pad buttons that
// move it and press the ringed one, and the sound switch and volume the player's settings keep.
// On SDL's dummy video driver: no display.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <SDL.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include "boingy_process.h"
#include "frontend/game.h"
#include "frontend/input/focus_walk.h"
#include "frontend/player_settings.h"
#include "game_services.h"

namespace {

namespace fs = std::filesystem;
using namespace boingy;
using namespace boingy::frontend;

// A title-like screen, logical pixels, y down: a wide Play (0) between Shop (1) and Wardrobe (2),
// a row of small corner buttons below at the left (3, 4), and Close (5) at the top right.
const std::vector<Rect> kTitle = {
    {540, 200, 200, 150}, {380, 230, 110, 110}, {790, 230, 110, 110}, {20, 640, 76, 76}, {110, 640, 76, 76}, {1180, 20, 76, 76},
};

TEST(FocusWalk, EachStepGoesToTheNearestButtonThatWayAndTabReadsRowsInOrder) {
  struct Case {
    std::optional<std::size_t> from;
    FocusStep step;
    std::optional<std::size_t> to;
  };
  const std::vector<Case> cases = {
      {std::nullopt, FocusStep::Right, 5},  // no ring yet: the first in reading order
      {0, FocusStep::Left, 1},
      {0, FocusStep::Right, 2},
      {1, FocusStep::Right, 0},
      {2, FocusStep::Up, 2},    // Close is above, but more across than up: the ring stays
      {1, FocusStep::Left, 1},  // the corner row is down more than left
      {0, FocusStep::Up, 0},
      {5, FocusStep::Down, 5},  // Wardrobe is more left than down from Close
      {1, FocusStep::Down, 4},  // the corner row below: the one nearer in line
      {4, FocusStep::Up, 1},
      {3, FocusStep::Left, 3},  // nothing that way: the ring stays
      {5, FocusStep::Right, 5},
      {3, FocusStep::Right, 4},
      // Reading order: Close, then Shop, Play, Wardrobe (Play's centre is a little higher: one row),
      // then the corner row; round from the last to the first.
      {5, FocusStep::Next, 1},
      {1, FocusStep::Next, 0},
      {0, FocusStep::Next, 2},
      {2, FocusStep::Next, 3},
      {4, FocusStep::Next, 5},
      {5, FocusStep::Previous, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "from " << (c.from ? std::to_string(*c.from) : "none") << ", step "
                                    << static_cast<int>(c.step));
    EXPECT_EQ(walk_focus(kTitle, c.from, c.step), c.to);
  }
  EXPECT_EQ(walk_focus({}, std::nullopt, FocusStep::Next), std::nullopt);
  EXPECT_EQ(walk_focus({{0, 0, 10, 10}}, 0, FocusStep::Next), 0u);
}

TEST(PlayerSettingsText, ReadsWhatItWritesAndRefusesADamagedFileWithItsLine) {
  for (const PlayerSettings& s : {PlayerSettings{}, PlayerSettings{false, 0}, PlayerSettings{true, 40}}) {
    std::string problem;
    EXPECT_EQ(parse_player_settings(player_settings_text(s), "f", problem), s) << problem;
  }
  std::string problem;
  EXPECT_EQ(parse_player_settings("# nothing\n\nvolume = 30  # quiet\r\n", "f", problem), (PlayerSettings{true, 30}));
  const std::vector<std::pair<std::string, std::string>> damaged = {
      {"sound = yes\n", "f: line 1: sound is true or false, not \"yes\""},
      {"sound = true\nvolume = 101\n", "f: line 2: volume is a whole number from 0 to 100, not \"101\""},
      {"volume = -1", "f: line 1: volume is a whole number from 0 to 100, not \"-1\""},
      {"volume = 5x", "f: line 1: volume is a whole number from 0 to 100, not \"5x\""},
      {"colour = red", "f: line 1: unknown key \"colour\" (sound, volume)"},
      {"[sound]", "f: line 1: expected KEY = VALUE, found \"[sound]\""},
      {std::string("sound = true\n\0\0", 15), "f: line 2: it holds a NUL byte: not a text file"},
  };
  for (const auto& [text, reason] : damaged) {
    problem.clear();
    EXPECT_FALSE(parse_player_settings(text, "f", problem)) << text;
    EXPECT_EQ(problem, reason);
  }
}

// Four buttons on a 320x180 screen, each counting its presses, and a sound switch with its button;
// the pause button is hidden: no run is going on.
constexpr const char* kScene = R"({
  "view": {"logical": [320, 180], "pause": "PauseButton", "back": "Back", "default": "Play", "sound": "Sound.SoundSwitch.Off"},
  "objects": [
    {"name": "Counter", "components": [{"type": "Presses"}]},
    {"name": "Sound", "components": [{"type": "SoundSwitch"}]},
    {"name": "Ui", "look": {"screen": true}, "children": [
      {"name": "PauseButton", "shown": false, "position": [140, 80], "button": "Counter.Presses.Pause", "look": {"color": "#ffffff", "size": [20, 20]}},
      {"name": "Play", "position": [0, 20], "button": "Counter.Presses.Play", "look": {"color": "#ffffff", "size": [60, 40]}},
      {"name": "Shop", "position": [-90, 20], "button": "Counter.Presses.Shop", "look": {"color": "#ffffff", "size": [40, 40]}},
      {"name": "Back", "position": [90, 20], "button": "Counter.Presses.Back", "look": {"color": "#ffffff", "size": [40, 40]}},
      {"name": "SoundButton", "position": [-130, -70], "button": "Sound.SoundSwitch.Toggle", "look": {"color": "#ffffff", "size": [30, 30]}}
    ]}
  ]})";

struct Presses final : Component {
  std::int32_t pause = 0, play = 0, shop = 0, back = 0;
  static void describe(Describe<Presses>& d) {
    d.field("pause", &Presses::pause).field("play", &Presses::play).field("shop", &Presses::shop).field("back", &Presses::back);
    d.op("Pause", &Presses::Pause).op("Play", &Presses::Play).op("Shop", &Presses::Shop).op("Back", &Presses::Back);
  }
  void Pause() { ++pause; }
  void Play() { ++play; }
  void Shop() { ++shop; }
  void Back() { ++back; }
};

class Keyboard : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = testing_support::make_temp_dir("boingy-focus");
    setenv("XDG_CACHE_HOME", (dir_ / "cache").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (dir_ / "config").c_str(), 1);
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    ASSERT_EQ(TTF_Init(), 0);
    testing_support::write_file(dir_ / "s.json", kScene);
    store_ = PrefStore::open(dir_ / "p.db", [](const std::string&) {});
    services_.registry.add<Presses>("Presses");
    scene_ = services_.load(dir_ / "s.json", *store_);
    std::vector<Problem> problems;
    ViewButtons buttons = resolve_view_buttons(*scene_, problems);
    ASSERT_TRUE(problems.empty());
    std::string problem;
    window_ = Window::open(scene_->view(), "focus test", problem);
    ASSERT_TRUE(window_) << problem;
    start(PlayerSettings{}, std::move(buttons));
  }
  void start(PlayerSettings player, ViewButtons buttons) {
    game_.reset();
    audio_ = std::make_unique<Audio>(!player.sound);
    fonts_ = std::make_unique<FontLibrary>();
    game_ = std::make_unique<Game>(*scene_, std::move(buttons), *store_, *window_, *audio_, *fonts_, player);
    ASSERT_TRUE(game_->frame());
  }
  void TearDown() override {
    game_.reset();
    fonts_.reset();
    audio_.reset();
    window_.reset();
    scene_.reset();
    store_.reset();
    TTF_Quit();
    SDL_Quit();
    unsetenv("XDG_CONFIG_HOME");
    fs::remove_all(dir_);
  }
  void key(SDL_Keycode code, Uint16 mod = 0) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.keysym.sym = code;
    e.key.keysym.scancode = SDL_GetScancodeFromKey(code);
    e.key.keysym.mod = mod;
    SDL_PushEvent(&e);
  }
  void pad(Uint8 button) {
    for (Uint32 type : {Uint32{SDL_CONTROLLERBUTTONDOWN}, Uint32{SDL_CONTROLLERBUTTONUP}}) {
      SDL_Event e{};
      e.type = type;
      e.cbutton.button = button;
      e.cbutton.state = type == SDL_CONTROLLERBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
      SDL_PushEvent(&e);
    }
  }
  void stick(Sint16 x) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.axis = SDL_CONTROLLER_AXIS_LEFTX;
    e.caxis.value = x;
    SDL_PushEvent(&e);
  }
  Object& named(const std::string& name) {
    for (const auto& o : scene_->objects()) {
      if (o->name() == name) return *o;
    }
    throw std::runtime_error(name);
  }
  std::string ringed() const { return game_->ringed() != nullptr ? game_->ringed()->name() : "none"; }
  Presses& presses() { return *static_cast<Presses*>(named("Counter").components().front()); }
  std::int32_t sound_off() { return *scene_->view().sound; }
  std::string kept() { return testing_support::read_file(dir_ / "config" / "boingy" / "player.toml"); }

  fs::path dir_;
  test::GameServices services_;
  std::unique_ptr<PrefStore> store_;
  std::unique_ptr<Scene> scene_;
  std::unique_ptr<Window> window_;
  std::unique_ptr<Audio> audio_;
  std::unique_ptr<FontLibrary> fonts_;
  std::unique_ptr<Game> game_;
};

TEST_F(Keyboard, ArrowsAndTabMoveTheRingFromTheDefaultButtonAndEnterPressesTheRingedOne) {
  EXPECT_EQ(ringed(), "none") << "no ring before a key asks for it";
  key(SDLK_LEFT);
  ASSERT_TRUE(game_->frame());
  EXPECT_EQ(ringed(), "Play") << "the first step shows the ring where Enter presses";
  key(SDLK_LEFT);
  ASSERT_TRUE(game_->frame());
  EXPECT_EQ(ringed(), "Shop");
  key(SDLK_RETURN);
  ASSERT_TRUE(game_->frame());
  EXPECT_EQ(presses().shop, 1);
  EXPECT_EQ(presses().play, 0);
  key(SDLK_TAB);
  key(SDLK_TAB);
  ASSERT_TRUE(game_->frame());
  EXPECT_EQ(ringed(), "Back");
  key(SDLK_TAB, KMOD_LSHIFT);
  ASSERT_TRUE(game_->frame());
  EXPECT_EQ(ringed(), "Play");
  // The ringed button goes away (its page closed): the ring moves to the default button's place,
  // or the first there is.
  named("Play").hide();
  ASSERT_TRUE(game_->frame());
  EXPECT_EQ(ringed(), "Shop");
  named("Play").show();
  // A click puts the ring away; Enter then presses the default button, as before.
  SDL_Event click{};
  click.type = SDL_MOUSEBUTTONDOWN;
  click.button.button = SDL_BUTTON_LEFT;
  SDL_PushEvent(&click);
  ASSERT_TRUE(game_->frame());
  EXPECT_EQ(ringed(), "none");
  key(SDLK_RETURN);
  ASSERT_TRUE(game_->frame());
  EXPECT_EQ(presses().play, 1);
}

TEST_F(Keyboard, APadsDpadAndStickMoveTheRingAndAPressesIt) {
  pad(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
  pad(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
  ASSERT_TRUE(game_->frame());
  EXPECT_EQ(ringed(), "Back");
  // Held over, the stick steps once; back to the middle, it may step again.
  for (int x : {-30000, -32000, -25000, 0, -30000}) stick(static_cast<Sint16>(x));
  ASSERT_TRUE(game_->frame());
  EXPECT_EQ(ringed(), "Shop");
  pad(SDL_CONTROLLER_BUTTON_A);
  ASSERT_TRUE(game_->frame());
  EXPECT_EQ(presses().shop, 1);
  EXPECT_FALSE(scene_->pointer_held()) << "an A that pressed a button makes no jump";
}

TEST_F(Keyboard, InARunTheKeysKeepTheirRunMeaningsAndNoRingIsShown) {
  named("PauseButton").show();
  key(SDLK_RIGHT);
  pad(SDL_CONTROLLER_BUTTON_DPAD_LEFT);
  ASSERT_TRUE(game_->frame());
  EXPECT_EQ(ringed(), "none");
  SDL_Event up{};
  up.type = SDL_KEYDOWN;
  up.key.state = SDL_PRESSED;
  up.key.keysym.scancode = SDL_SCANCODE_UP;
  up.key.keysym.sym = SDLK_UP;
  SDL_PushEvent(&up);
  ASSERT_TRUE(game_->frame());
  EXPECT_TRUE(scene_->pointer_held()) << "Up jumps in a run";
}

TEST_F(Keyboard, TheSoundButtonAndMTurnTheSoundAndTheVolumeKeysSetItAndBothAreKeptForTheNextLaunch) {
  EXPECT_EQ(sound_off(), 0);
  EXPECT_FALSE(audio_->muted());
  EXPECT_FALSE(fs::exists(dir_ / "config" / "boingy" / "player.toml")) << "nothing kept until the player changes it";
  scene_->press(named("SoundButton"));
  ASSERT_TRUE(game_->frame());
  EXPECT_TRUE(audio_->muted());
  EXPECT_NE(kept().find("sound = false"), std::string::npos) << kept();
  key(SDLK_m);
  ASSERT_TRUE(game_->frame());
  EXPECT_FALSE(audio_->muted());
  EXPECT_EQ(sound_off(), 0) << "M turns the button's switch too";
  key(SDLK_m);
  key(SDLK_MINUS);
  key(SDLK_MINUS);
  key(SDLK_KP_PLUS);
  ASSERT_TRUE(game_->frame());
  EXPECT_EQ(load_player_settings(), (PlayerSettings{false, 90}));

  // The next launch starts as the player left it: muted, the button crossed out.
  std::vector<Problem> problems;
  start(load_player_settings(), resolve_view_buttons(*scene_, problems));
  EXPECT_TRUE(audio_->muted());
  EXPECT_EQ(sound_off(), 1);
  EXPECT_EQ(game_->player_settings().volume, 90);
}

TEST_F(Keyboard, ADamagedSettingsFileIsSaidAndIgnoredAndTheNextChangeWritesItAfresh) {
  fs::create_directories(dir_ / "config" / "boingy");
  testing_support::write_file(dir_ / "config" / "boingy" / "player.toml", "sound = off\n");
  testing::internal::CaptureStderr();
  const PlayerSettings loaded = load_player_settings();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(loaded, PlayerSettings{});
  EXPECT_NE(err.find((dir_ / "config" / "boingy" / "player.toml").string() + ": line 1: sound is true or false, not \"off\""),
            std::string::npos)
      << err;
  save_player_settings(PlayerSettings{false, 20});
  EXPECT_EQ(load_player_settings(), (PlayerSettings{false, 20}));
  EXPECT_FALSE(fs::exists(dir_ / "config" / "boingy" / "player.toml.new"));
  // A folder in the file's place: said, and the game goes on.
  fs::remove(dir_ / "config" / "boingy" / "player.toml");
  fs::create_directory(dir_ / "config" / "boingy" / "player.toml");
  testing::internal::CaptureStderr();
  save_player_settings(PlayerSettings{});
  EXPECT_EQ(load_player_settings(), PlayerSettings{});
  const std::string err2 = testing::internal::GetCapturedStderr();
  EXPECT_NE(err2.find("the sound settings cannot be kept"), std::string::npos) << err2;
  EXPECT_NE(err2.find("player.toml: not a file"), std::string::npos) << err2;
}

}  // namespace
