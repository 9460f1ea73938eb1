// The game's frame as the window runs it, on SDL's dummy video driver (no display): events pushed
// into SDL's queue go through the same path as the player's, the renderer's mapping of window
// coordinates onto the logical screen included.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <SDL.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include "app/game_components.h"
#include "boingy_process.h"
#include "engine/scene_loader.h"
#include "frontend/game.h"
#include "game_services.h"
#include "platform/calendar.h"

namespace {

namespace fs = std::filesystem;
using namespace boingy;
using namespace boingy::frontend;

// Screen space on a 320x180 logical screen: the pause button's rectangle (anchored top-right) is
// 40x20 pixels from (260, 10), the continue button's from (200, 10), the field's 100x20 from (10, 150), the panel's
// 80x40 from (20, 30), the label's 40x20 from (20, 90); a look that draws nothing lies 40x20 from
// (240, 140). The rest is the world.
constexpr const char* kScene = R"({
  "view": {"logical": [320, 180], "pause": "PauseButton", "back": "ContinueButton",
           "default": ["ContinueButton", "PauseButton"], "submit": "SendButton", "hold_while": {"shown": "Running"}},
  "objects": [
    {"name": "Menu", "components": [{"type": "Pause"}]},
    {"name": "Counter", "components": [{"type": "PressCounter"}]},
    {"name": "Sent", "components": [{"type": "PressCounter"}]},
    {"name": "SendButton", "button": "Sent.PressCounter.Count"},
    {"name": "Running"},
    {"name": "Hud", "look": {"screen": true}, "children": [
      {"name": "PauseButton", "position": [120, 70], "button": ["Menu.Pause.PauseGame", "Counter.PressCounter.Count"], "look": {"color": "#ffffff", "size": [40, 20], "anchor": "top-right"}},
      {"name": "ContinueButton", "position": [60, 70], "button": "Menu.Pause.ContinueGame", "look": {"color": "#ffffff", "size": [40, 20]}},
      {"name": "Field", "position": [-100, -70], "input": true, "text": {"value": "x"}, "look": {"size": [100, 20]}},
      {"name": "Panel", "position": [-100, 40], "look": {"color": "#20406080", "size": [80, 40]}},
      {"name": "Label", "position": [-120, -10], "text": {"value": "hi"}, "look": {"size": [40, 20]}},
      {"name": "Later", "shown": false, "position": [0, 0], "look": {"sprite": "later.svg", "size": [40, 40]}},
      {"name": "Blank", "position": [100, -60], "look": {"size": [40, 20]}}
    ]}
  ]})";

// Counts the presses of the buttons bound to it, and does nothing else.
struct PressCounter final : Component {
  std::int32_t presses = 0;
  void Count() { ++presses; }
  // The string given to op is the last part of the scene's bindings, as in
  // "Sent.PressCounter.Count". If the two differ, the binding no longer names an operation.
  static void describe(Describe<PressCounter>& d) { BOINGY_FIELD(d, presses).op("Count", &PressCounter::Count); }
};

// Each test pushes events into SDL's queue, calls game_->frame() to have them handled, then reads
// the scene. Nothing pushed takes effect before that call. GoogleTest makes a new fixture for each
// test, so pause state, press counts and the log never carry over.
class GameFrame : public testing::Test {
 protected:
  // The order matters: SDL and the files come first, then the scene, the window made from the
  // scene's view, and last the game built on all of them. An ASSERT that fails here returns at
  // once, and GoogleTest skips the test's body but still calls TearDown.
  void SetUp() override {
    // SDL picks its driver when the subsystem starts, so both hints must be set before SDL_Init
    // and before the audio is opened below.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    ASSERT_EQ(TTF_Init(), 0);
    dir_ = testing_support::make_temp_dir("boingy-game");
    testing_support::write_file(dir_ / "s.json", kScene);
    // The sprite "Later" names this file relative to the scene, so it is written to the same
    // folder before the scene is loaded.
    testing_support::write_file(
        dir_ / "later.svg",
        R"(<svg xmlns="http://www.w3.org/2000/svg" width="4" height="4"><rect width="4" height="4" fill="#f80"/></svg>)");
    // Rasters are kept in the test's own folder, not in the home's cache.
    setenv("XDG_CACHE_HOME", (dir_ / "cache").c_str(), 1);
    store_ = PrefStore::open(dir_ / "p.db", [](const std::string&) {});
    // Must come before the load: the scene has components of the type "PressCounter", which is
    // found by this name.
    services_.registry.add<PressCounter>("PressCounter");
    scene_ = services_.load(dir_ / "s.json", *store_);
    std::vector<Problem> problems;
    // Turns the button names in the scene's view into the buttons the game is handed below.
    // Renaming a button in kScene without its mention in "view" shows up here as a problem.
    ViewButtons buttons = resolve_view_buttons(*scene_, problems);
    ASSERT_TRUE(problems.empty());
    std::string problem;
    window_ = Window::open(scene_->view(), "game test", problem);
    ASSERT_TRUE(window_) << problem;
    audio_ = std::make_unique<Audio>(true);
    fonts_ = std::make_unique<FontLibrary>();
    game_ = std::make_unique<Game>(*scene_, std::move(buttons), *store_, *window_, *audio_, *fonts_);
    // As the desktop's session starts them, at once.
    audio_->open();
    game_->start_pads();
    // The first frame is run here, so each test body starts from the second. The sprite tests rely
    // on it, as sprites are made ahead only after a first frame.
    ASSERT_TRUE(game_->frame());
  }
  // Undoes SetUp backwards: the game goes before the things it was built on, the fonts before
  // TTF_Quit, the window and audio before SDL_Quit. Left to the members' own destructors, all of
  // this would happen after SDL had shut down.
  void TearDown() override {
    game_.reset();
    fonts_.reset();
    audio_.reset();
    window_.reset();
    scene_.reset();
    store_.reset();
    TTF_Quit();
    SDL_Quit();
    fs::remove_all(dir_);
  }

  // Pushes a click at a logical point, given to SDL in window coordinates as a mouse would.
  void click(Vec2 logical, Uint32 type = 0) {
    const Vec2 at = window_->screen().to_window(logical);
    // With type 0 both the press and the release are queued, so one frame sees a whole click. A
    // type of SDL_MOUSEBUTTONDOWN or SDL_MOUSEBUTTONUP queues that half alone, which lets a test
    // look at the scene while the button is down.
    for (Uint32 t : {Uint32{SDL_MOUSEBUTTONDOWN}, Uint32{SDL_MOUSEBUTTONUP}}) {
      if (type != 0 && t != type) continue;
      SDL_Event e{};
      e.type = t;
      // SDL finds a mouse event's window by this id. Without it the renderer would not take the
      // event as its own window's, and would leave the coordinates unmapped.
      e.button.windowID = SDL_GetWindowID(window_->sdl());
      e.button.button = SDL_BUTTON_LEFT;
      // Adding a half before the cut to int rounds to the nearest pixel: 277.6 becomes 278, where
      // the cast alone would give 277.
      e.button.x = static_cast<int>(at.x + 0.5f);
      e.button.y = static_cast<int>(at.y + 0.5f);
      // SDL copies the event into its queue, so the local one may go out of scope.
      SDL_PushEvent(&e);
    }
  }
  // Pushes only the news of a change: the window's real state and flags in SDL stay as they were.
  // What the game does in these tests therefore comes from the event itself.
  void window_event(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = SDL_GetWindowID(window_->sdl());
    e.window.event = what;
    SDL_PushEvent(&e);
  }
  // Sets the key's meaning but not its place, so the scancode stays SDL_SCANCODE_UNKNOWN. Keys
  // that the game knows by their place need key_at.
  void key(SDL_Keycode code) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = code;
    SDL_PushEvent(&e);
  }
  // A key by its place on the keyboard, down or up.
  void key_at(SDL_Scancode place, Uint32 type = SDL_KEYDOWN) {
    SDL_Event e{};
    e.type = type;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = place;
    // The keycode is taken from the place through SDL's current layout, so the two halves of the
    // event agree as they would from a keyboard.
    e.key.keysym.sym = SDL_GetKeyFromScancode(place);
    SDL_PushEvent(&e);
  }
  // Queues the text alone. SDL reports a typed letter as a key event and a separate text event, so
  // a test of real typing pushes both. The event's buffer holds 32 bytes with the terminator, and
  // longer text is cut.
  void type(const char* text) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    SDL_strlcpy(e.text.text, text, sizeof e.text.text);
    SDL_PushEvent(&e);
  }
  // Finds children as well as top-level objects, and returns the first of that name. An unknown
  // name throws, which fails the test instead of handing back a null.
  Object& named(const std::string& name) {
    for (const auto& o : scene_->objects()) {
      if (o->name() == name) return *o;
    }
    throw std::runtime_error(name);
  }
  // Reads the effect of the pause on the scene, a time scale of zero, and not a flag of the Pause
  // component.
  bool paused() const { return scene_->time_scale() == 0; }
  // The cast is unchecked, so this is only for objects whose first component is a PressCounter:
  // "Counter" and "Sent" in this scene.
  int presses_of(const std::string& counter) { return static_cast<PressCounter*>(named(counter).components().front())->presses; }
  void ctrl_a() {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_a;
    e.key.keysym.scancode = SDL_SCANCODE_A;
    // The modifier travels in the event itself. A pushed event does not change what
    // SDL_GetModState reports.
    e.key.keysym.mod = KMOD_LCTRL;
    SDL_PushEvent(&e);
  }
  // The pause button also counts its presses.
  int pause_presses() { return static_cast<PressCounter*>(named("Counter").components().front())->presses; }

  fs::path dir_;
  // Holds the registry that SetUp adds PressCounter to and the log that tests read back.
  test::GameServices services_;
  std::unique_ptr<PrefStore> store_;
  std::unique_ptr<Scene> scene_;
  std::unique_ptr<Window> window_;
  std::unique_ptr<Audio> audio_;
  std::unique_ptr<FontLibrary> fonts_;
  std::unique_ptr<Game> game_;
};

TEST_F(GameFrame, ThePointerIsHeldWhileTheButtonIsDownAndAClickPressesTheButtonUnderIt) {
  // The press and the release go into separate frames here, since a click queued whole would be
  // over before the hold could be seen.
  click({150, 100}, SDL_MOUSEBUTTONDOWN);
  ASSERT_TRUE(game_->frame());
  EXPECT_TRUE(scene_->pointer_held());
  click({150, 100}, SDL_MOUSEBUTTONUP);
  ASSERT_TRUE(game_->frame());
  EXPECT_FALSE(scene_->pointer_held());
  EXPECT_FALSE(paused()) << "nothing there to press";

  // The pause button covers x 260 to 300 and y 10 to 30, so this point is inside it. The click at
  // (218, 20) below falls in the continue button, x 200 to 240.
  click({278, 20});
  ASSERT_TRUE(game_->frame());
  EXPECT_TRUE(paused());
  EXPECT_EQ(pause_presses(), 1);
  click({218, 20});
  ASSERT_TRUE(game_->frame());
  EXPECT_FALSE(paused());

  named("PauseButton").hide();
  click({278, 20});
  ASSERT_TRUE(game_->frame());
  EXPECT_EQ(pause_presses(), 1) << "a hidden button is not pressed";
}

TEST_F(GameFrame, AWiderWindowShowsMoreAndClicksFindTheButtonsWhereTheyAreDrawn) {
  SDL_SetWindowSize(window_->sdl(), 480, 180);
  ASSERT_TRUE(game_->frame());
  const Screen screen = window_->screen();
  EXPECT_FLOAT_EQ(screen.size.x, 480);
  EXPECT_FLOAT_EQ(screen.size.y, 180);
  // 80 more pixels on each side: the pause button keeps to the top-right corner, the continue
  // button to the centre.
  const std::optional<Rect> pause = game_->window_rect(named("PauseButton"));
  ASSERT_TRUE(pause);
  // The button's left edge was 60 pixels from the right side of the screen, 320 - 260, and keeps
  // that distance: 480 - 60 = 420.
  EXPECT_FLOAT_EQ(pause->x, 420);
  EXPECT_FLOAT_EQ(pause->y, 10);
  // The continue button now covers x 280 to 320, so 278 lies two pixels left of it and the click
  // meets no button at all. Anything from 280 up would press the wrong one and blur the test.
  click({278, 20});
  ASSERT_TRUE(game_->frame());
  EXPECT_EQ(pause_presses(), 0) << "where the pause button was on the narrower window";
  click({440, 20});
  ASSERT_TRUE(game_->frame());
  EXPECT_TRUE(paused());
  EXPECT_EQ(pause_presses(), 1);
  click({300, 20});
  ASSERT_TRUE(game_->frame());
  EXPECT_FALSE(paused()) << "the continue button, 80 pixels right of where it was";
}

TEST_F(GameFrame, AClickRunsNoOperationOfAnObjectThatIsNotShown) {
  // The pause button is bound to two operations, one on "Menu" and one on "Counter". Hiding only
  // the second object shows that each is judged by its own object and that the skipped one is
  // logged.
  named("Counter").hide();
  click({278, 20});
  ASSERT_TRUE(game_->frame());
  EXPECT_TRUE(paused()) << "the operations of shown objects still run";
  EXPECT_EQ(pause_presses(), 0);
  const std::vector<std::string> log = services_.log.take();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0],
            "PressCounter on \"Counter\", Count: not run by the button \"PauseButton\": \"Counter\" is not shown in the scene");
}

TEST_F(GameFrame, LosingFocusPressesThePauseButtonOncePerAbsence) {
  window_event(SDL_WINDOWEVENT_HIDDEN);
  ASSERT_TRUE(game_->frame());
  EXPECT_EQ(pause_presses(), 0) << "X reports a new window hidden while it maps it: that is no absence";

  // Both events are queued before a single frame, as when a window loses the focus because it is
  // minimized.
  window_event(SDL_WINDOWEVENT_FOCUS_LOST);
  window_event(SDL_WINDOWEVENT_MINIMIZED);
  ASSERT_TRUE(game_->frame());
  EXPECT_TRUE(paused());
  EXPECT_EQ(pause_presses(), 1) << "one absence told of twice is one press: a second could undo the first";

  // Gaining the focus ends the absence, so the loss that follows counts as a new one even though
  // all three are handled without a pause between them.
  window_event(SDL_WINDOWEVENT_FOCUS_GAINED);
  window_event(SDL_WINDOWEVENT_FOCUS_LOST);
  ASSERT_TRUE(game_->frame());
  EXPECT_EQ(pause_presses(), 2);

  named("PauseButton").hide();
  window_event(SDL_WINDOWEVENT_FOCUS_GAINED);
  window_event(SDL_WINDOWEVENT_FOCUS_LOST);
  ASSERT_TRUE(game_->frame());
  EXPECT_EQ(pause_presses(), 2) << "no run, no pause button shown: nothing to press";
}

TEST_F(GameFrame, EscapeGoesBackWhenABackButtonIsShownElsePauses) {
  // With the view's back button hidden, Esc falls to the pause button. Once it is shown again, the
  // same key continues the game and the pause count stays at 1.
  named("ContinueButton").hide();
  key(SDLK_ESCAPE);
  ASSERT_TRUE(game_->frame());
  EXPECT_TRUE(paused()) << "no back button shown: Esc pauses";
  EXPECT_EQ(pause_presses(), 1);
  named("ContinueButton").show();
  key(SDLK_ESCAPE);
  ASSERT_TRUE(game_->frame());
  EXPECT_FALSE(paused()) << "Esc presses the back button";
  EXPECT_EQ(pause_presses(), 1);
}

TEST_F(GameFrame, TypingEditsTheFocusedFieldUntilEnterOrAClickElsewhere) {
  TextLabel& label = *named("Field").text_label();
  type("ignored");
  ASSERT_TRUE(game_->frame());
  EXPECT_EQ(label.text, "x") << "no field in focus";

  // All of this is handled in one frame, in the order it was queued: the click gives the field the
  // focus before the first letter arrives.
  click({60, 160});
  // The last two bytes are one UTF-8 character, and the Backspace after it must remove both. From
  // "x" the text goes to "xab" plus that character, back to "xab", then to "xabc".
  type("ab\xc3\xa9");
  key(SDLK_BACKSPACE);
  type("c");
  ASSERT_TRUE(game_->frame());
  EXPECT_EQ(label.text, "xabc");

  key(SDLK_ESCAPE);  // ends the typing, and presses nothing
  type("d");
  ASSERT_TRUE(game_->frame());
  EXPECT_EQ(label.text, "xabc");
  EXPECT_FALSE(paused());

  click({60, 160});
  type("e");
  key(SDLK_RETURN);
  ASSERT_TRUE(game_->frame());
  type("f");
  ASSERT_TRUE(game_->frame());
  EXPECT_EQ(label.text, "xabce") << "Enter ends the typing";

  click({60, 160});
  type("g");
  ASSERT_TRUE(game_->frame());
  click({150, 100});
  ASSERT_TRUE(game_->frame());
  type("h");
  ASSERT_TRUE(game_->frame());
  EXPECT_EQ(label.text, "xabceg") << "a click elsewhere ends it";

  click({60, 160});
  ASSERT_TRUE(game_->frame());
  named("Field").hide();
  ASSERT_TRUE(game_->frame());
  // Shown again before typing, so what keeps the "i" out is the lost focus and not the field being
  // hidden.
  named("Field").show();
  type("i");
  ASSERT_TRUE(game_->frame());
  EXPECT_EQ(label.text, "xabceg") << "a field that is hidden loses the focus";
}

// A web page's own text field (where a phone's keyboard types) finds the field under a tap and
// types through the game's calls, not SDL's queue: the same rules as the keyboard's typing.
TEST_F(GameFrame, TypingFromOutsideSdlEditsTheFocusedFieldAsTheKeyboardDoes) {
  const Screen& screen = window_->screen();
  // input_field_at takes window coordinates, so the logical points are converted first, as click
  // does.
  EXPECT_EQ(game_->input_field_at(screen.to_window({60, 160})), &named("Field"));
  EXPECT_EQ(game_->input_field_at(screen.to_window({150, 100})), nullptr) << "the world";
  EXPECT_EQ(game_->input_field_at(screen.to_window({278, 20})), nullptr) << "a button";
  EXPECT_EQ(game_->input_field_at(screen.to_window({60, 50})), nullptr) << "a panel";

  TextLabel& label = *named("Field").text_label();
  // These calls act at once: the label is checked with no frame in between, unlike text that goes
  // through SDL's queue.
  game_->type_text("ignored");
  game_->press_key(SDLK_BACKSPACE);
  EXPECT_EQ(label.text, "x") << "no field in focus";
  EXPECT_EQ(game_->focused_field(), nullptr);

  click({60, 160});
  ASSERT_TRUE(game_->frame());
  ASSERT_EQ(game_->focused_field(), &named("Field"));
  // The text is cut to fit, not refused: the "x" already there and 63 of the 70 letters make 64.
  game_->type_text(std::string(70, 'a'));
  EXPECT_EQ(label.text, "x" + std::string(63, 'a')) << "64 characters at most";
  // Takes off the 63 letters and leaves the "x", which the next check builds on.
  for (int i = 0; i < 63; ++i) game_->press_key(SDLK_BACKSPACE);
  // Only the bad bytes are dropped, the control character 0x01 and the lone 0xff, which is never
  // valid in UTF-8. The letter and the two-byte character around them are kept.
  game_->type_text("b\x01\xc3\xa9\xff");
  EXPECT_EQ(label.text, "xb\xc3\xa9") << "no control character, no invalid sequence";
  game_->press_key(SDLK_RETURN);
  EXPECT_EQ(game_->focused_field(), nullptr) << "Enter ends the typing";
  EXPECT_EQ(pause_presses(), 0) << "and presses nothing";

  // Both ways out are tried from a fresh focus. The letter typed afterwards must not arrive, so
  // the text is the same in both rounds.
  for (bool escape : {true, false}) {
    click({60, 160});
    ASSERT_TRUE(game_->frame());
    ASSERT_NE(game_->focused_field(), nullptr);
    if (escape) game_->press_key(SDLK_ESCAPE);
    else game_->end_typing();
    game_->type_text("c");
    EXPECT_EQ(label.text, "xb\xc3\xa9") << (escape ? "Esc" : "the page") << " ends the typing";
    EXPECT_FALSE(paused()) << "and presses nothing";
  }
}

TEST_F(GameFrame, APressOnAButtonAFieldOrAPageIsTheUisAndHoldsNothing) {
  struct Case {
    const char* what;
    Vec2 at;
    bool held;
  };
  // The last point lies in "Blank", which has a size but no colour, sprite or text. It covers
  // nothing visible, so a press there belongs to the world.
  const Case cases[] = {
      {"the pause button", {278, 20}, false}, {"the field", {60, 160}, false}, {"a panel", {60, 50}, false},
      {"a label", {30, 100}, false},          {"the world", {150, 100}, true}, {"a look that draws nothing", {260, 150}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    click(c.at, SDL_MOUSEBUTTONDOWN);
    ASSERT_TRUE(game_->frame());
    EXPECT_EQ(scene_->pointer_held(), c.held);
    // A second frame with no new event shows that the answer is kept while the button stays down,
    // not given for the frame of the press alone.
    ASSERT_TRUE(game_->frame());
    EXPECT_EQ(scene_->pointer_held(), c.held) << "and in the frames after, until it is let go";
    click(c.at, SDL_MOUSEBUTTONUP);
    ASSERT_TRUE(game_->frame());
    EXPECT_FALSE(scene_->pointer_held());
  }
  // Each case lets go where it pressed, so the first one is a full tap on the pause button. The
  // game stays paused for the cases after it, and a hold is reported all the same.
  EXPECT_EQ(pause_presses(), 1) << "the pause button was pressed, by its own tap";
}

TEST_F(GameFrame, AHoldThatBeganInTheWorldPressesNoButtonItIsLetGoOver) {
  // The press lands in the world and the release on the pause button. A press of a button needs
  // both ends of the click, so nothing is pressed.
  click({150, 100}, SDL_MOUSEBUTTONDOWN);
  ASSERT_TRUE(game_->frame());
  click({278, 20}, SDL_MOUSEBUTTONUP);
  ASSERT_TRUE(game_->frame());
  EXPECT_FALSE(paused());
  EXPECT_EQ(pause_presses(), 0);
}

TEST_F(GameFrame, SpaceUpAndWHoldThePointerButTypeIntoAFieldInFocus) {
  // The keys are given by scancode, their place on the keyboard.
  for (SDL_Scancode place : {SDL_SCANCODE_SPACE, SDL_SCANCODE_UP, SDL_SCANCODE_W}) {
    SCOPED_TRACE(SDL_GetScancodeName(place));
    key_at(place);
    ASSERT_TRUE(game_->frame());
    EXPECT_TRUE(scene_->pointer_held());
    key_at(place, SDL_KEYUP);
    ASSERT_TRUE(game_->frame());
    EXPECT_FALSE(scene_->pointer_held());
  }
  key_at(SDL_SCANCODE_S);
  ASSERT_TRUE(game_->frame());
  EXPECT_FALSE(scene_->pointer_held()) << "other keys are not the pointer";

  click({60, 160});  // the field takes the focus
  ASSERT_TRUE(game_->frame());
  // Pushes the key and its text as a keyboard would. The field must take the text while the key
  // itself, which held the pointer in the loop above, is left out of the hold.
  key_at(SDL_SCANCODE_SPACE);
  type(" ");
  key_at(SDL_SCANCODE_W);
  type("w");
  ASSERT_TRUE(game_->frame());
  EXPECT_FALSE(scene_->pointer_held()) << "typing does not jump";
  EXPECT_EQ(named("Field").text_label()->text, "x w");
  key_at(SDL_SCANCODE_SPACE, SDL_KEYUP);
  key_at(SDL_SCANCODE_W, SDL_KEYUP);

  key_at(SDL_SCANCODE_SPACE);  // held as the typing ends: up comes with no field in focus
  key(SDLK_RETURN);
  key_at(SDL_SCANCODE_SPACE, SDL_KEYUP);
  ASSERT_TRUE(game_->frame());
  EXPECT_FALSE(scene_->pointer_held());
}

TEST_F(GameFrame, EnterPressesTheFirstShownDefaultButton) {
  click({278, 20});
  ASSERT_TRUE(game_->frame());
  ASSERT_TRUE(paused());
  key(SDLK_RETURN);
  ASSERT_TRUE(game_->frame());
  EXPECT_FALSE(paused()) << "the continue button comes first";
  EXPECT_EQ(pause_presses(), 1);

  // The game is paused from here on, so the checks below count presses: a further press of the
  // pause button would not show in paused().
  named("ContinueButton").hide();
  key(SDLK_KP_ENTER);
  ASSERT_TRUE(game_->frame());
  EXPECT_TRUE(paused()) << "then the pause button";
  EXPECT_EQ(pause_presses(), 2);

  named("PauseButton").hide();
  key(SDLK_RETURN);
  ASSERT_TRUE(game_->frame());
  EXPECT_EQ(pause_presses(), 2) << "no default button shown: nothing";

  named("PauseButton").show();
  click({60, 160});
  key(SDLK_RETURN);
  ASSERT_TRUE(game_->frame());
  EXPECT_EQ(pause_presses(), 2) << "Enter in a field ends the typing and presses its submit button, no default one";
  // The field gave up the focus with the Enter before, so this one goes to the default buttons.
  // The continue button is still hidden, which leaves the pause button.
  key(SDLK_RETURN);
  ASSERT_TRUE(game_->frame());
  EXPECT_EQ(pause_presses(), 3);
}

// Enter submits what was typed (a promo code) by pressing the view's submit button; Ctrl+A selects
// the whole text, which what is typed next replaces and Backspace empties; an arrow lets it go.
TEST_F(GameFrame, EnterInAFieldPressesItsSubmitButtonAndCtrlASelectsAllOfItsText) {
  TextLabel& label = *named("Field").text_label();
  key(SDLK_RETURN);
  ASSERT_TRUE(game_->frame());
  EXPECT_EQ(presses_of("Sent"), 0) << "no field in focus: Enter presses the default button only";
  click({60, 160});
  // The field now holds "xyz", all of it selected by Ctrl+A, so the "q" replaces three characters
  // and not just the last.
  type("yz");
  ctrl_a();
  type("q");
  ASSERT_TRUE(game_->frame());
  EXPECT_EQ(label.text, "q");
  type("r");
  ctrl_a();
  key(SDLK_BACKSPACE);
  ASSERT_TRUE(game_->frame());
  EXPECT_EQ(label.text, "");
  // Starts from the empty text. Ending with "abc" also shows that the arrow leaves the typing at
  // the end: a caret moved to the front would give "cab", and a selection still held would give
  // "c".
  type("ab");
  ctrl_a();
  key(SDLK_LEFT);
  type("c");
  ASSERT_TRUE(game_->frame());
  EXPECT_EQ(label.text, "abc") << "an arrow lets the selection go";
  // The Enter and the "d" are handled in the same frame, so the focus has to end with the key
  // itself and not at the end of the frame.
  key(SDLK_RETURN);
  type("d");
  ASSERT_TRUE(game_->frame());
  EXPECT_EQ(presses_of("Sent"), 1);
  EXPECT_EQ(label.text, "abc") << "Enter ends the typing";
  EXPECT_EQ(game_->focused_field(), nullptr);
}

// The view's hold_while: a hold is the hero's only while the scene says so (in a run, not on a title).
TEST_F(GameFrame, AHoldCountsForTheGameOnlyWhileTheViewsHoldConditionHolds) {
  click({150, 100}, SDL_MOUSEBUTTONDOWN);
  ASSERT_TRUE(game_->frame());
  EXPECT_TRUE(scene_->pointer_held());
  named("Running").hide();
  ASSERT_TRUE(game_->frame());
  EXPECT_FALSE(scene_->pointer_held()) << "behind a result, on the title";
  key_at(SDL_SCANCODE_SPACE);
  ASSERT_TRUE(game_->frame());
  EXPECT_FALSE(scene_->pointer_held()) << "Space neither";
  // Neither the mouse button nor Space was let go in the meantime, so the hold counts again
  // without a new press. The condition masks the hold, it does not cancel it.
  named("Running").show();
  ASSERT_TRUE(game_->frame());
  EXPECT_TRUE(scene_->pointer_held());
}

// Looks for one kind of pointer follow the last press: a finger, or a mouse.
TEST_F(GameFrame, TheLastPressSaysWhetherThePointerIsAFingerOrAMouse) {
  EXPECT_FALSE(scene_->touch_pointer());
  SDL_Event e{};
  e.type = SDL_FINGERDOWN;
  // SDL gives a finger's place as a fraction of the window from 0 to 1, so this is the middle,
  // where the scene has no button.
  e.tfinger.x = 0.5f;
  e.tfinger.y = 0.5f;
  SDL_PushEvent(&e);
  ASSERT_TRUE(game_->frame());
  EXPECT_TRUE(scene_->touch_pointer());
  click({150, 100});
  ASSERT_TRUE(game_->frame());
  EXPECT_FALSE(scene_->touch_pointer());
}

// A game controller attached while the game runs: SDL's virtual joystick, with a pad's buttons.
TEST_F(GameFrame, APadJumpsWithAConfirmsWithAOnAMenuAndGoesBackWithB) {
  // SDL hands a pad's buttons only to a window in focus, which the dummy driver never gives.
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  SDL_VirtualJoystickDesc desc{};
  desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
  // One button for each of SDL's controller buttons, so that the controller's own constants can
  // serve as button numbers in the lambda below.
  desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
  desc.name = "test pad";
  const int device = SDL_JoystickAttachVirtualEx(&desc);
  ASSERT_GE(device, 0) << SDL_GetError();
  ASSERT_TRUE(game_->frame());
  // SDL_JoystickFromInstanceID finds only joysticks that are open. The test never opens the pad,
  // so a result here means the frame before did.
  SDL_Joystick* pad = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(device));
  ASSERT_NE(pad, nullptr) << "the game opened the pad as it was attached";
  // A virtual button's change reaches the event queue only when SDL next updates its joysticks.
  // Running a frame after each change keeps a press and its release from merging into no change at
  // all.
  auto button = [&](SDL_GameControllerButton b, bool down) {
    SDL_JoystickSetVirtualButton(pad, b, down ? SDL_PRESSED : SDL_RELEASED);
    ASSERT_TRUE(game_->frame());
  };

  // With no default button left to press, A is free to act as the hold of the pointer.
  named("ContinueButton").hide();
  named("PauseButton").hide();
  button(SDL_CONTROLLER_BUTTON_A, true);
  EXPECT_TRUE(scene_->pointer_held()) << "A jumps";
  button(SDL_CONTROLLER_BUTTON_A, false);
  EXPECT_FALSE(scene_->pointer_held());

  named("PauseButton").show();
  button(SDL_CONTROLLER_BUTTON_A, true);
  EXPECT_TRUE(paused()) << "A presses the default button shown";
  EXPECT_FALSE(scene_->pointer_held()) << "and that press is the button's alone";
  button(SDL_CONTROLLER_BUTTON_A, false);

  named("ContinueButton").show();
  button(SDL_CONTROLLER_BUTTON_B, true);
  EXPECT_FALSE(paused()) << "B presses the back button";
  button(SDL_CONTROLLER_BUTTON_B, false);
  named("ContinueButton").hide();
  button(SDL_CONTROLLER_BUTTON_B, true);
  EXPECT_TRUE(paused()) << "and pauses without one";
  button(SDL_CONTROLLER_BUTTON_B, false);
  EXPECT_EQ(pause_presses(), 2);

  // Hides the default buttons again so that A holds the pointer, then detaches the pad with A
  // still down. The test sends no release, so the end of the hold has to come from the pad's
  // removal.
  named("PauseButton").hide();
  button(SDL_CONTROLLER_BUTTON_A, true);
  ASSERT_TRUE(scene_->pointer_held());
  ASSERT_EQ(SDL_JoystickDetachVirtual(device), 0);
  ASSERT_TRUE(game_->frame());
  EXPECT_FALSE(scene_->pointer_held()) << "a pad pulled out lets go of what it held";
}

// A sprite that the first frame does not show is made ahead, away from the frames, and its texture
// taken in by a frame after the first: when it is shown at last, its frame has nothing to make.
TEST_F(GameFrame, ASpriteNotShownYetIsMadeAheadInTheFramesAfterTheFirst) {
  int making = 0;
  // Waits for work done in the background, with a limit of 2000 rounds of at least 2 ms, some four
  // seconds, so that a sprite that never settles fails the test instead of hanging it.
  for (int i = 0; i < 2000 && !game_->sprites_settled(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_TRUE(game_->frame());
    if (game_->prepared_sprites()) ++making;
  }
  ASSERT_TRUE(game_->sprites_settled());
  EXPECT_GE(making, 1);
  named("Later").show();
  ASSERT_TRUE(game_->frame());
  // Tells of the latest frame: showing the sprite found its texture already there.
  EXPECT_FALSE(game_->prepared_sprites());
  EXPECT_TRUE(fs::exists(dir_ / "cache" / "boingy" / "rasters"));
}

// Where the platform gives sprites its idle time instead (the browser's between frames), the
// frames make no texture: prepare_sprites does, once there is a first frame to go by.
TEST_F(GameFrame, SpritesMadeWhenIdleAreMadeByPrepareSpritesNotByTheFrames) {
  game_->set_sprites_when_idle(true);
  // At least 0.4 seconds of frames, which gives the background work time to have something ready.
  // A frame that still made textures itself would be caught here.
  for (int i = 0; i < 200; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_TRUE(game_->frame());
    EXPECT_FALSE(game_->prepared_sprites());
  }
  // No frame is run in this loop, so whatever gets settled is the work of prepare_sprites alone.
  for (int i = 0; i < 2000 && !game_->sprites_settled(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    game_->prepare_sprites(1.0);
  }
  EXPECT_TRUE(game_->sprites_settled());
  named("Later").show();
  ASSERT_TRUE(game_->frame());
  EXPECT_FALSE(game_->prepared_sprites()) << "made ahead, not by the frame that shows it";
}

TEST_F(GameFrame, ClosingTheWindowEndsTheLoop) {
  SDL_Event e{};
  e.type = SDL_QUIT;
  SDL_PushEvent(&e);
  // A false result from frame() is what tells the caller to stop its loop. In the other tests each
  // frame must return true.
  EXPECT_FALSE(game_->frame());
}

}  // namespace
