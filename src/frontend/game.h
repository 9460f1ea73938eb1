#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/look.h"
#include "engine/scene.h"
#include "frontend/draw/painter.h"
#include "frontend/frame_clock.h"
#include "frontend/input/input.h"
#include "frontend/player_settings.h"
#include "frontend/sdl_handles.h"
#include "frontend/sound/sound.h"
#include "frontend/window.h"
#include "platform/store.h"

namespace boingy::frontend {

// The game in its window, one frame per call of frame(): poll the events, hand the input to the
// scene, run the scene's frame, draw it, commit the store. frame() returns instead of looping, so
// the desktop's plain loop or a browser's animation callback can drive it.
//
// Input: the pointer (mouse, fingers, the jump keys, a pad's A button; see Pointer) is what the
// scene reads as held; Enter presses the view's default button, Esc its back or pause button, and
// game controllers are opened as they are attached. Outside a run the arrow keys, Tab, a pad's
// D-pad and stick move a focus ring between the buttons shown (walk_focus), and Enter or A press
// the one ringed. M and the scene's sound button (the view's "sound") turn the sound off and on,
// - and + set its volume; the player's choice is kept (save_player_settings).
class Game {
 public:
  // `buttons`: the view's pause, back and default buttons, resolved. `player`: the player's sound
  // settings as last kept; the sound starts on as they say, unless `audio` starts muted.
  Game(Scene& scene, ViewButtons buttons, PrefStore& store, Window& window, Audio& audio, FontLibrary& fonts,
       PlayerSettings player = {});
  ~Game();
  Game(const Game&) = delete;
  Game& operator=(const Game&) = delete;

  // Runs one frame; false once the player has closed the window (nothing was run then).
  bool frame();
  // Whether the last frame made sprite textures (or a band of a large one).
  bool prepared_sprites() const { return prepared_sprites_; }
  // See PlayOptions::sprites_when_idle; then prepare_sprites makes the textures of sprites whose
  // pixels have come, for up to `seconds` a call, once the first frame has been drawn.
  void set_sprites_when_idle(bool idle) { sprites_when_idle_ = idle; }
  void prepare_sprites(double seconds);
  // Whether every sprite is made at the size drawn.
  bool sprites_settled() const { return painter_.sprites_settled(); }
  // Whether every sprite the screen shows is made at the size drawn.
  bool shown_sprites_settled() const { return painter_.shown_sprites_settled(scene_); }

  // Where `object` was drawn in the last frame, in window coordinates; nothing when it has no look.
  std::optional<Rect> window_rect(const Object& object) const;

  // What the last frame drew on the screen that a player presses or reads: each button and input
  // field that can be pressed, and each label with text, in window coordinates, with the label's
  // font size there. For the touch-target checks of the page's tests.
  struct ShownItem {
    const Object* object;
    Rect rect;
    bool pressable;   // a button or an input field, drawn, so the pointer can press it
    float text_size;  // the label's font size; 0 when it shows no text
  };
  std::vector<ShownItem> shown_items() const;

  // The input field in focus, the one the keyboard types into; null when there is none.
  const Object* focused_field() const { return focused_; }
  // The input field that a press let go at `at` (window coordinates) would focus, by what the last
  // frame drew there; null when it would focus none.
  const Object* input_field_at(Vec2 at) const;
  // Typing that comes from outside SDL's queue, handled at once as the polled events are: a web
  // page's own text field, the one a phone's on-screen keyboard types into. `text` as SDL's text
  // input; `code` a key pressed (Backspace, Enter, Esc), with no modifier. end_typing ends the
  // typing as a press elsewhere does.
  void type_text(std::string_view text);
  void press_key(SDL_Keycode code);
  void end_typing() { end_focus(); }

  // The game leaves the player's sight (the window loses focus, a phone's page is hidden): what is
  // held is let go, a run is paused by the view's pause button, and the store is committed at
  // once, as the system may end a game in the background without another word. Once per absence.
  // SDL's events call these; a platform that hears of it otherwise may call them directly.
  void go_to_background();
  // Starts SDL's game controllers, once: pads are heard from then on.
  void start_pads();
  void come_back();
  // Esc: presses the first shown of the view's back buttons, else of its pause buttons; whether
  // one was pressed.
  bool escape();
  // Moves the focus ring a step (see walk_focus) between the buttons shown, or puts it on the
  // screen's default button (else the first in reading order) when it is not shown yet; false
  // during a run (a view pause button shown), where the keys keep their run meanings.
  bool move_focus(FocusStep step);
  // The button the focus ring is on, drawn ringed; null when the ring is not shown.
  const Object* ringed() const { return ring_shown_ ? ringed_ : nullptr; }
  // Turns the sound on or off, as M does, and keeps the choice.
  void set_sound(bool on);
  // Louder (+1) or quieter (-1) by a step, kept; the button cue says how loud.
  void change_volume(int steps);
  const PlayerSettings& player_settings() const { return player_; }

 private:
  // Handles one event; false when it asks the game to quit.
  bool handle(const SDL_Event& event);
  void handle_key(const SDL_KeyboardEvent& key);
  void handle_pad_button(const SDL_ControllerButtonEvent& button);
  void open_pad(int device_index);
  void close_pad(SDL_JoystickID instance);
  void release(const Release& release);
  // What a press let go at `at` (logical pixels) lands on.
  Object* hit(Vec2 at) const;
  // Presses the first shown of `buttons`; whether one was pressed.
  bool press_first_shown(const std::vector<Object*>& buttons);
  // Enter: presses the default button shown; whether there was one.
  bool confirm();
  void focus(Object* field);
  void end_focus();
  // The buttons and input fields a focus ring can go to: shown on the screen, each the topmost
  // one at its centre; with their drawn rectangles.
  std::vector<std::pair<Object*, Rect>> focusable() const;
  bool in_run() const;
  // Enter or A on the ringed button: presses it (types into an input field); whether there was one.
  bool press_ringed();
  // The ring follows the screen: a button gone leaves it on the default button, or the first.
  void keep_ring_on_screen();
  void handle_pad_axis(const SDL_ControllerAxisEvent& axis);
  // The scene's sound button turned the switch: the sound follows it.
  void follow_sound_switch();

  Scene& scene_;
  ViewButtons buttons_;
  PrefStore& store_;
  Window& window_;
  Audio& audio_;
  Painter painter_;
  Pointer pointer_;
  CueBoard cues_;
  FrameClock clock_;
  const Object* hero_ = nullptr;
  Object* focused_ = nullptr;
  bool all_selected_ = false;  // Ctrl+A in the field in focus: what is typed next replaces its text
  bool in_background_ = false;
  bool pads_asked_ = false;    // start_pads() has run
  bool pads_started_ = false;  // SDL's game controller subsystem, started by this game
  std::vector<ControllerHandle> pads_;
  bool first_frame_ = true;
  bool prepared_sprites_ = false;
  bool sprites_when_idle_ = false;
  PlayerSettings player_;
  std::int32_t* sound_off_ = nullptr;  // the view's "sound" switch; null without one
  Object* ringed_ = nullptr;
  bool ring_shown_ = false;  // since a key or a pad moved it, until the pointer presses
  int stick_x_ = 0;          // the pad's stick, -1, 0 or 1 along each axis: a step as it leaves 0
  int stick_y_ = 0;
};

}  // namespace boingy::frontend
