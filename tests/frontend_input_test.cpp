// The pointer from mouse and touch events, typing into an input field, and the cues a frame plays.
#include <optional>
#include <string>
#include <vector>

#include <SDL.h>
#include <gtest/gtest.h>

#include "frontend/input/pointer.h"
#include "frontend/input/text_entry.h"
#include "frontend/sound/cue_board.h"

namespace {

using namespace boingy;
using namespace boingy::frontend;

// Builds a mouse button event in window units. SDL_Event is a union whose members all begin with
// the type, so filling in the button's fields keeps the type set before. A which of 0 stands for
// an ordinary mouse; SDL_TOUCH_MOUSEID marks a click that SDL made from a touch.
SDL_Event mouse(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
  SDL_Event e{};
  e.type = type;
  e.button.button = button;
  e.button.which = which;
  e.button.x = x;
  e.button.y = y;
  return e;
}

// Builds a touch event. SDL gives finger positions as fractions of the window from 0 to 1, not in
// window units as for the mouse. The touch id of 1 stands for an ordinary device;
// SDL_MOUSE_TOUCHID marks a touch that SDL made from the mouse.
SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y, SDL_TouchID touch = 1) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.touchId = touch;
  e.tfinger.fingerId = id;
  e.tfinger.x = x;
  e.tfinger.y = y;
  return e;
}

// A 320x180 logical screen in a window of that size.
const Screen kScreen = fit_screen(320, 180, {320, 180});

// One event and what held() must say right after it, so a wrong state shows at the step that
// caused it and not just at the end.
struct Step {
  SDL_Event event;
  bool held;  // afterwards
};

// A run of events and the points, in logical pixels and in order, at which releases must be
// reported.
struct PointerCase {
  const char* what;
  std::vector<Step> steps;
  std::vector<Vec2> releases;
};

// Each button or finger is a contact of its own, and held() is true while at least one is down.
// With fingers 1 and 2 both down, lifting 1 reports a release but leaves the pointer held. SDL can
// report one touch as both a finger and a mouse event, so the made-up twin has to be ignored, or
// one tap would press a button twice.
TEST(Pointer, HeldAndReleasedByTheMouseAndByFingers) {
  const PointerCase cases[] = {
      {"a click", {{mouse(SDL_MOUSEBUTTONDOWN, 10, 20), true}, {mouse(SDL_MOUSEBUTTONUP, 30, 40), false}}, {{30, 40}}},
      {"other buttons are not the pointer",
       {{mouse(SDL_MOUSEBUTTONDOWN, 10, 20, SDL_BUTTON_RIGHT), false},
        {mouse(SDL_MOUSEBUTTONUP, 10, 20, SDL_BUTTON_RIGHT), false}},
       {}},
      {"a release without a press is no release", {{mouse(SDL_MOUSEBUTTONUP, 10, 20), false}}, {}},
      {"a touch counts once, not again as the mouse click SDL makes of it",
       {{finger(SDL_FINGERDOWN, 7, 0.5f, 0.25f), true},
        {mouse(SDL_MOUSEBUTTONDOWN, 160, 45, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID), true},
        {finger(SDL_FINGERUP, 7, 0.5f, 0.25f), false},
        {mouse(SDL_MOUSEBUTTONUP, 160, 45, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID), false}},
       {{160, 45}}},
      {"held while any finger is down",
       {{finger(SDL_FINGERDOWN, 1, 0.1f, 0.1f), true},
        {finger(SDL_FINGERDOWN, 2, 0.9f, 0.9f), true},
        {finger(SDL_FINGERUP, 1, 0.1f, 0.1f), true},
        {finger(SDL_FINGERUP, 2, 1, 1), false}},
       {{32, 18}, {320, 180}}},
      {"the mouse and a finger together",
       {{mouse(SDL_MOUSEBUTTONDOWN, 1, 1), true},
        {finger(SDL_FINGERDOWN, 3, 0, 0), true},
        {mouse(SDL_MOUSEBUTTONUP, 1, 1), true},
        {finger(SDL_FINGERUP, 3, 0, 0), false}},
       {{1, 1}, {0, 0}}},
      {"touches SDL makes of mouse clicks are not counted",
       {{finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f, SDL_MOUSE_TOUCHID), false},
        {finger(SDL_FINGERUP, 1, 0.5f, 0.5f, SDL_MOUSE_TOUCHID), false}},
       {}},
  };
  for (const PointerCase& c : cases) {
    SCOPED_TRACE(c.what);
    // A new pointer for each case, so a contact left down in one cannot hold in the next.
    Pointer pointer;
    std::vector<Vec2> releases;
    for (const Step& s : c.steps) {
      // handle() gives a release only when an event ends a press it knows of. Finger positions
      // come back scaled to the screen: (0.5, 0.25) of 320x180 is (160, 45).
      if (auto released = pointer.handle(s.event, kScreen)) releases.push_back(released->at);
      EXPECT_EQ(pointer.held(), s.held);
    }
    // The sizes must match before the loop indexes both lists, so a mismatch ends the test here.
    ASSERT_EQ(releases.size(), c.releases.size());
    for (std::size_t i = 0; i < c.releases.size(); ++i) {
      EXPECT_FLOAT_EQ(releases[i].x, c.releases[i].x);
      EXPECT_FLOAT_EQ(releases[i].y, c.releases[i].y);
    }
  }
}

// The output is 800x180 pixels, so the scale is the smaller of 800 / 320 and 180 / 180, which is
// 1, and the logical screen is 800x180. A window unit is two logical pixels: the click at (399,
// 89) lands at (798, 178). The finger's 0.25 is taken of the 800-wide screen, not of the 320-wide
// design, and lands at 200.
TEST(Pointer, MapsTheWindowOntoTheLogicalScreenThatCoversIt) {
  // A window of 400x90 units, two pixels to each, shows a 320x180 scene as an 800x180 screen.
  const Screen wide = fit_screen(800, 180, {320, 180}, 2);
  Pointer pointer;
  pointer.handle(mouse(SDL_MOUSEBUTTONDOWN, 200, 45), wide);
  const std::optional<Release> click = pointer.handle(mouse(SDL_MOUSEBUTTONUP, 399, 89), wide);
  // The optional is read in the next lines, so an absent release has to stop the test first.
  ASSERT_TRUE(click);
  EXPECT_FLOAT_EQ(click->at.x, 798);
  EXPECT_FLOAT_EQ(click->at.y, 178);
  pointer.handle(finger(SDL_FINGERDOWN, 1, 0.25f, 0.5f), wide);
  const std::optional<Release> touch = pointer.handle(finger(SDL_FINGERUP, 1, 0.25f, 0.5f), wide);
  ASSERT_TRUE(touch);
  EXPECT_FLOAT_EQ(touch->at.x, 200);
  EXPECT_FLOAT_EQ(touch->at.y, 90);
}

TEST(Pointer, APressThatStartsOnTheUiHoldsNothingUntilItIsLetGo) {
  // The UI: the left half of a 320x180 screen.
  const OnUi left_half = [](Vec2 at) { return at.x < 160; };
  // A press is given to the UI or to the world by where it begins, and keeps that until it ends.
  // Pressed at x = 10 and let go at x = 300, it is still a UI release; the reverse slide is a
  // world release that held the pointer meanwhile. Only world presses count for held(), so a
  // finger on a button neither makes the hero jump nor keeps another finger from doing so.
  struct Case {
    const char* what;
    std::vector<Step> steps;
    std::vector<bool> from_ui;  // of each release, in order
  };
  const Case cases[] = {
      {"a click on the UI", {{mouse(SDL_MOUSEBUTTONDOWN, 10, 20), false}, {mouse(SDL_MOUSEBUTTONUP, 10, 20), false}}, {true}},
      {"a click on the world",
       {{mouse(SDL_MOUSEBUTTONDOWN, 200, 20), true}, {mouse(SDL_MOUSEBUTTONUP, 200, 20), false}},
       {false}},
      {"a press on the UI stays the UI's when it slides onto the world, and the other way round",
       {{mouse(SDL_MOUSEBUTTONDOWN, 10, 20), false},
        {mouse(SDL_MOUSEBUTTONUP, 300, 20), false},
        {mouse(SDL_MOUSEBUTTONDOWN, 300, 20), true},
        {mouse(SDL_MOUSEBUTTONUP, 10, 20), false}},
       {true, false}},
      {"a finger on a button, and a second finger on the world still jumps",
       {{finger(SDL_FINGERDOWN, 1, 0.1f, 0.5f), false},
        {finger(SDL_FINGERDOWN, 2, 0.9f, 0.5f), true},
        {finger(SDL_FINGERUP, 2, 0.9f, 0.5f), false},
        {finger(SDL_FINGERUP, 1, 0.1f, 0.5f), false}},
       {false, true}},
      {"the finger on the world lifted last",
       {{finger(SDL_FINGERDOWN, 2, 0.9f, 0.5f), true},
        {finger(SDL_FINGERDOWN, 1, 0.1f, 0.5f), true},
        {finger(SDL_FINGERUP, 1, 0.1f, 0.5f), true},
        {finger(SDL_FINGERUP, 2, 0.9f, 0.5f), false}},
       {true, false}},
      {"the mouse on the UI, a finger on the world",
       {{mouse(SDL_MOUSEBUTTONDOWN, 10, 20), false},
        {finger(SDL_FINGERDOWN, 3, 0.9f, 0.5f), true},
        {finger(SDL_FINGERUP, 3, 0.9f, 0.5f), false},
        {mouse(SDL_MOUSEBUTTONUP, 10, 20), false}},
       {false, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Pointer pointer(left_half);
    std::vector<bool> from_ui;
    for (const Step& s : c.steps) {
      // The release carries the owner decided at the press, whatever lies under the point where it
      // ended.
      if (auto released = pointer.handle(s.event, kScreen)) from_ui.push_back(released->from_ui);
      EXPECT_EQ(pointer.held(), s.held);
    }
    EXPECT_EQ(from_ui, c.from_ui);
  }
}

// held_in_frame() remembers a press that has already ended, but not one that began on the UI.
// Otherwise a quick tap on a button would also count as a hold in the world.
TEST(Pointer, ATapOnTheUiWithinOneFrameHoldsNothingInThatFrame) {
  Pointer pointer([](Vec2) { return true; });
  pointer.handle(finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f), kScreen);
  pointer.handle(finger(SDL_FINGERUP, 1, 0.5f, 0.5f), kScreen);
  EXPECT_FALSE(pointer.held_in_frame());
}

// Contacts are told apart by their source and a number within it: a scancode for a key, an id for
// a pad. The last argument of press() says whether the press belongs to the UI, as the caller
// decides that here and no position is looked up.
TEST(Pointer, KeysAndPadButtonsAreContactsOfTheirOwn) {
  Pointer pointer([](Vec2) { return true; });
  pointer.press(Pointer::Source::Key, SDL_SCANCODE_SPACE, false);
  pointer.press(Pointer::Source::Key, SDL_SCANCODE_SPACE, false);  // the key's repeat
  pointer.handle(mouse(SDL_MOUSEBUTTONDOWN, 10, 20), kScreen);     // on the UI
  // The key alone makes this true, for the mouse press went to the UI. The mouse is not let go in
  // this test and adds nothing to the later checks.
  EXPECT_TRUE(pointer.held());
  pointer.release(Pointer::Source::Key, SDL_SCANCODE_SPACE);
  EXPECT_FALSE(pointer.held()) << "one release lets go of a key however often it repeated";

  pointer.press(Pointer::Source::Pad, 7, true);  // A pressed a button: the UI's
  EXPECT_FALSE(pointer.held());
  // Pad 7 belongs to the UI and pad 8 to the world, so pad 8 alone holds the pointer from here on.
  pointer.press(Pointer::Source::Pad, 8, false);
  EXPECT_TRUE(pointer.held());
  pointer.release(Pointer::Source::Pad, 7);
  EXPECT_TRUE(pointer.held()) << "pads are told apart";
  pointer.release(Pointer::Source::Finger, 8);
  EXPECT_TRUE(pointer.held()) << "a finger with a pad's number is not that pad";
  pointer.release(Pointer::Source::Pad, 8);
  EXPECT_FALSE(pointer.held());
}

// Both events may arrive before the game looks at the pointer. Without held_in_frame() such a
// short tap would be lost, since held() is already false by then.
TEST(Pointer, ATapWithinOneFrameStillHoldsThatFrame) {
  Pointer pointer;
  pointer.handle(finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f), kScreen);
  EXPECT_TRUE(pointer.handle(finger(SDL_FINGERUP, 1, 0.5f, 0.5f), kScreen));
  EXPECT_FALSE(pointer.held());
  EXPECT_TRUE(pointer.held_in_frame());
  // Drops the memory of ended presses. It has to be called once a frame, or one tap would go on
  // counting as held.
  pointer.next_frame();
  EXPECT_FALSE(pointer.held_in_frame());
}

// A reset clears the contacts that are down and the frame's memory of them. The button and the
// finger are still physically down, so their releases arrive later and must not be taken for
// clicks.
TEST(Pointer, AResetForgetsWhatIsHeld) {
  Pointer pointer;
  pointer.handle(mouse(SDL_MOUSEBUTTONDOWN, 1, 1), kScreen);
  pointer.handle(finger(SDL_FINGERDOWN, 4, 0.5f, 0.5f), kScreen);
  pointer.reset();
  EXPECT_FALSE(pointer.held_in_frame());
  EXPECT_FALSE(pointer.handle(mouse(SDL_MOUSEBUTTONUP, 1, 1), kScreen)) << "a press from before the reset is forgotten";
  EXPECT_FALSE(pointer.handle(finger(SDL_FINGERUP, 4, 0.5f, 0.5f), kScreen));
}

// Valid characters are kept and bad bytes dropped one sequence at a time, so good text around them
// survives. The limit counts characters, not bytes: after 63 letters one two-byte é still fits,
// giving 65 bytes, and the second é is refused.
TEST(TextEntry, TypedTextStaysValidUtf8) {
  struct Case {
    std::string before;
    std::string typed;
    std::string after;
  };
  const std::string sixty_three(63, 'x');
  // Some literals are split in two because a hex escape takes in every hex digit after it: "\xffa"
  // would be read as one escape, not as a byte and the letter a.
  const Case cases[] = {
      {"", "abc", "abc"},
      {"a", "\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80", "a\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80"},  // é € 😀
      {"",
       "\xff"
       "a\xfe",
       "a"},  // bytes that never start UTF-8
      {"",
       "\xc0\xaf"
       "b",
       "b"},  // an overlong '/'
      {"",
       "\xed\xa0\x80"
       "c",
       "c"},  // a surrogate
      {"",
       "\xf4\x90\x80\x80"
       "d",
       "d"},                 // beyond U+10FFFF
      {"", "\xe2\x82", ""},  // cut short
      {"",
       "e\xe2\x82"
       "f",
       "ef"},                                  // cut short, then more
      {"", "\n\t\x7f\xc2\x85g", "g"},          // control characters, C1 included
      {sixty_three, "yz", sixty_three + "y"},  // 64 characters at most
      {sixty_three, "\xc3\xa9\xc3\xa9", sixty_three + "\xc3\xa9"},
  };
  for (const Case& c : cases) {
    std::string text = c.before;
    append_typed(text, c.typed);
    EXPECT_EQ(text, c.after) << "typing " << testing::PrintToString(c.typed);
  }
}

// The last character may take one to four bytes, and all of them must go: cutting one byte off é
// would leave half a character behind. Empty text stays empty.
TEST(TextEntry, BackspaceRemovesAWholeCharacter) {
  struct Case {
    std::string before;
    std::string after;
  };
  const Case cases[] = {
      {"abc", "ab"}, {"a\xc3\xa9", "a"}, {"a\xe2\x82\xac", "a"}, {"a\xf0\x9f\x98\x80", "a"}, {"\xc3\xa9", ""}, {"", ""},
  };
  for (const Case& c : cases) {
    std::string text = c.before;
    erase_last_character(text);
    EXPECT_EQ(text, c.after) << testing::PrintToString(c.before);
  }
}

// Cues gather in a set until take() hands them over and empties it. Coin is heard twice and
// Kaching maps to the same cue, so together they set one flag; with the button that makes 2. A
// message outside the map adds nothing.
TEST(CueBoard, MessagesButtonsAndJumpsBecomeCuesOncePerFrame) {
  CueBoard board({{"Coin", Cue::Coin}, {"Floor1Coins", Cue::Floor}, {"Kaching", Cue::Coin}});
  auto cue = [](Cue c) { return static_cast<std::size_t>(c); };

  board.heard("Coin");
  board.heard("Coin");  // forwarded on, or a second coin in the same frame
  board.heard("Kaching");
  board.heard("Nothing mapped");
  board.pressed();
  auto due = board.take();
  EXPECT_EQ(due.count(), 2u);
  EXPECT_TRUE(due[cue(Cue::Coin)]);
  EXPECT_TRUE(due[cue(Cue::Button)]);
  EXPECT_TRUE(board.take().none()) << "taken cues are not due again";

  board.heard("Floor1Coins");
  EXPECT_TRUE(board.take()[cue(Cue::Floor)]);
}

// The board compares each frame's vertical speed with the one before. A jump is the change from
// not rising to rising in a frame where the pointer is held. A hero already rising when the
// pointer goes down does not count, nor does one thrown up without it. The frames depend on each
// other, so their order matters.
TEST(CueBoard, AJumpIsTheHeroStartingToRiseWhileThePointerIsHeld) {
  struct Frame {
    float vy;
    bool held;
    bool jump;
  };
  const Frame frames[] = {
      {0, false, false},  {0, true, false},    {6, true, true},    // takes off
      {4, true, false},   {0.2f, true, false}, {-3, true, false},  // rises, tops out, falls
      {6, true, true},                                             // bounces off again
      {-1, false, false}, {6, false, false},                       // thrown up without the pointer
      {5, true, false},                                            // already rising when held
  };
  // No messages are mapped: the jump cue comes from the hero's movement alone.
  CueBoard board({});
  for (std::size_t i = 0; i < std::size(frames); ++i) {
    board.hero(frames[i].vy, frames[i].held);
    // Taking the cues in every frame empties the board, so a jump from an earlier frame cannot
    // show up in a later one.
    EXPECT_EQ(board.take()[static_cast<std::size_t>(Cue::Jump)], frames[i].jump) << "frame " << i;
  }
}

}  // namespace
