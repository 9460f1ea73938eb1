#include "frontend/game.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "frontend/input/input.h"
#include "frontend/sprites/sprites.h"

namespace boingy::frontend {

namespace {

// The keys that stand for the pointer held, by their place on the keyboard (W is where WASD has
// its up, whatever letter the layout prints on it).
bool jump_key(SDL_Scancode key) {
  return key == SDL_SCANCODE_SPACE || key == SDL_SCANCODE_UP || key == SDL_SCANCODE_W;
}

SDL_JoystickID instance_of(SDL_GameController* pad) {
  return SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
}

// The keys that move the focus ring outside a run.
std::optional<FocusStep> focus_key(const SDL_Keysym& key) {
  switch (key.sym) {
    case SDLK_UP: return FocusStep::Up;
    case SDLK_DOWN: return FocusStep::Down;
    case SDLK_LEFT: return FocusStep::Left;
    case SDLK_RIGHT: return FocusStep::Right;
    case SDLK_TAB: return (key.mod & KMOD_SHIFT) != 0 ? FocusStep::Previous : FocusStep::Next;
    default: return std::nullopt;
  }
}

std::optional<FocusStep> focus_pad_button(Uint8 button) {
  switch (button) {
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return FocusStep::Up;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return FocusStep::Down;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return FocusStep::Left;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return FocusStep::Right;
    default: return std::nullopt;
  }
}

// The stick steps the ring once as it is pushed past kStickOn, and again only after it has come
// back inside kStickOff (of SDL's 32767).
constexpr int kStickOn = 20000;
constexpr int kStickOff = 10000;

}  // namespace

Game::Game(Scene& scene, ViewButtons buttons, PrefStore& store, Window& window, Audio& audio, FontLibrary& fonts,
           PlayerSettings player)
    : scene_(scene),
      buttons_(std::move(buttons)),
      store_(store),
      window_(window),
      audio_(audio),
      painter_(window.renderer(), scene, fonts, window.screen()),
      pointer_([this](Vec2 at) { return on_ui(painter_.draw_list(), scene_, painter_.projection(scene_), at); }),
      cues_(scene.sounds()),
      hero_(scene.view().hero),
      player_(player),
      sound_off_(scene.view().sound) {
  audio_.set_volume(player_.volume);
  if (sound_off_ != nullptr) *sound_off_ = audio_.muted() ? 1 : 0;
  scene_.set_message_listener([this](const Object&, std::string_view message) { cues_.heard(message); });
  scene_.set_cue_listener([this](Cue cue) { cues_.play(cue); });
  // SDL starts taking text as soon as it starts; keys typed with no field in focus are commands.
  SDL_StopTextInput();
}

void Game::start_pads() {
  if (pads_asked_) return;
  pads_asked_ = true;
  // Pads attached now and later each arrive as an SDL_CONTROLLERDEVICEADDED event. Without the
  // subsystem (no joystick support on this system) the game simply has no pads.
  pads_started_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
}

Game::~Game() {
  scene_.set_message_listener(nullptr);
  scene_.set_cue_listener(nullptr);
  end_focus();
  pads_.clear();
  if (pads_started_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

bool Game::frame() {
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    if (!handle(event)) return false;
  }
  follow_sound_switch();

  if (focused_ != nullptr && !focused_->visible()) end_focus();
  // On a title or behind a result window a hold is the menus': the hero stays put.
  const std::optional<DrawCondition>& hold_while = scene_.view().hold_while;
  scene_.set_pointer_held(pointer_.held_in_frame() && (!hold_while || hold_while->holds()));
  pointer_.next_frame();

  scene_.run_frame(clock_.tick());
  if (hero_ != nullptr && hero_->visible() && hero_->body() != nullptr) {
    cues_.hero(hero_->body()->velocity().y, scene_.pointer_held());
  }
  const auto due = cues_.take();
  for (std::size_t i = 0; i < due.size(); ++i) {
    if (due[i]) audio_.play(static_cast<Cue>(i));
  }

  const std::uint64_t sprite_work = painter_.sprite_work_done();
  if (!window_.minimized()) {
    // The first frame shows its sprites whole, waiting for them a moment (the start's time); every
    // later one takes in what has come, and where the platform has idle time of its own between
    // frames (the browser's), it does that then instead (prepare_sprites).
    if (first_frame_) painter_.prepare_shown(scene_, window_.screen(), kFirstFrameWait);
    else painter_.prepare(scene_, window_.screen(), sprites_when_idle_ ? 0 : kTextureWork);
    keep_ring_on_screen();
    painter_.draw(scene_, window_.screen(), focused_, all_selected_, ringed());
    SDL_RenderPresent(window_.renderer());
  }
  // The first frame's work is the start's (its sprites, its labels, a browser's shaders): the
  // world was not on the screen yet, and the next frame would otherwise step it through all that
  // time at once.
  if (first_frame_) clock_.restart();
  first_frame_ = false;
  prepared_sprites_ = painter_.sprite_work_done() != sprite_work;
  store_.commit();
  return true;
}

void Game::prepare_sprites(double seconds) {
  if (!first_frame_ && !window_.minimized()) painter_.prepare(scene_, window_.screen(), seconds);
}

bool Game::handle(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
    case SDL_APP_TERMINATING: return false;
    case SDL_APP_WILLENTERBACKGROUND:
    case SDL_APP_DIDENTERBACKGROUND: go_to_background(); break;
    case SDL_APP_DIDENTERFOREGROUND: come_back(); break;
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        // Not SDL_WINDOWEVENT_HIDDEN: X11 reports a new window hidden once while mapping it.
        case SDL_WINDOWEVENT_FOCUS_LOST:
        case SDL_WINDOWEVENT_MINIMIZED: go_to_background(); break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SHOWN: come_back(); break;
        default: break;
      }
      break;
    case SDL_KEYDOWN: handle_key(event.key); break;
    case SDL_KEYUP:
      // Also with a field in focus: a jump key held before the typing began is let go.
      if (jump_key(event.key.keysym.scancode)) pointer_.release(Pointer::Source::Key, event.key.keysym.scancode);
      break;
    case SDL_TEXTINPUT: type_text(event.text.text); break;
    case SDL_CONTROLLERDEVICEADDED: open_pad(event.cdevice.which); break;
    case SDL_CONTROLLERDEVICEREMOVED: close_pad(event.cdevice.which); break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: handle_pad_button(event.cbutton); break;
    case SDL_CONTROLLERAXISMOTION: handle_pad_axis(event.caxis); break;
    default:
      // The pointer is what last pressed: a finger, or a mouse (not a touch SDL also reports as one).
      if (event.type == SDL_FINGERDOWN) scene_.set_touch_pointer(true);
      else if (event.type == SDL_MOUSEBUTTONDOWN && event.button.which != SDL_TOUCH_MOUSEID) scene_.set_touch_pointer(false);
      // The pointer used again puts the ring away, until a key or a pad moves it.
      if (event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_FINGERDOWN) ring_shown_ = false;
      // Presses and focus follow the events in order: a click, then typing, types into the field.
      if (const std::optional<Release> released = pointer_.handle(event, painter_.screen())) release(*released);
      break;
  }
  return true;
}

void Game::handle_key(const SDL_KeyboardEvent& key) {
  const SDL_Keycode code = key.keysym.sym;
  const bool enter = code == SDLK_RETURN || code == SDLK_KP_ENTER;
  if (code == SDLK_F11 || (enter && (key.keysym.mod & KMOD_ALT) != 0)) {
    if (key.repeat == 0) window_.toggle_fullscreen();
    return;
  }
  // A field in focus takes the keyboard: Space there is text, not a jump. Enter ends the typing
  // and presses the field's submit button, as a press on that button would; Esc only ends it.
  if (focused_ != nullptr) {
    const bool select_all = code == SDLK_a && (key.keysym.mod & KMOD_CTRL) != 0;
    if (code == SDLK_BACKSPACE && focused_->text_label() != nullptr) {
      if (all_selected_) focused_->text_label()->text.clear();
      else erase_last_character(focused_->text_label()->text);
    } else if (enter) {
      end_focus();
      if (press_first_shown(buttons_.submit)) cues_.pressed();
    } else if (code == SDLK_ESCAPE) {
      end_focus();
    }
    if (select_all) all_selected_ = true;
    // The arrows let the selection go, as a text field's do (the text stays; the caret is at its end).
    else if (code == SDLK_LEFT || code == SDLK_RIGHT || code == SDLK_HOME || code == SDLK_END) all_selected_ = false;
    return;
  }
  // Outside a run the arrows move the ring (Up too, which jumps in a run); held, they go on.
  if (const std::optional<FocusStep> step = focus_key(key.keysym); step && move_focus(*step)) return;
  if (jump_key(key.keysym.scancode)) {
    pointer_.press(Pointer::Source::Key, key.keysym.scancode, false);
    return;
  }
  if (code == SDLK_MINUS || code == SDLK_KP_MINUS) change_volume(-1);
  else if (code == SDLK_PLUS || code == SDLK_EQUALS || code == SDLK_KP_PLUS) change_volume(1);
  if (key.repeat != 0) return;
  if (enter && !press_ringed()) confirm();
  else if (code == SDLK_ESCAPE || code == SDLK_AC_BACK) escape();
  else if (code == SDLK_m) set_sound(audio_.muted());
}

void Game::handle_pad_button(const SDL_ControllerButtonEvent& button) {
  const bool down = button.state == SDL_PRESSED;
  if (const std::optional<FocusStep> step = focus_pad_button(button.button)) {
    if (down) move_focus(*step);
    return;
  }
  switch (button.button) {
    case SDL_CONTROLLER_BUTTON_A:
      // A presses the ringed button, else confirms where a screen has a default button, and jumps
      // everywhere else; a press that pressed a button is the UI's, as a tap on it is.
      if (down) pointer_.press(Pointer::Source::Pad, button.which, press_ringed() || confirm());
      else pointer_.release(Pointer::Source::Pad, button.which);
      break;
    case SDL_CONTROLLER_BUTTON_B:
      if (down) escape();
      break;
    case SDL_CONTROLLER_BUTTON_START:
      // Start: the default button of a menu, else the pause of a run.
      if (down && !confirm() && press_first_shown(buttons_.pause)) cues_.pressed();
      break;
    default: break;
  }
}

void Game::handle_pad_axis(const SDL_ControllerAxisEvent& axis) {
  const bool horizontal = axis.axis == SDL_CONTROLLER_AXIS_LEFTX;
  if (!horizontal && axis.axis != SDL_CONTROLLER_AXIS_LEFTY) return;
  int& held = horizontal ? stick_x_ : stick_y_;
  const int value = axis.value;
  if (std::abs(value) < kStickOff) {
    held = 0;
    return;
  }
  if (std::abs(value) < kStickOn) return;
  const int way = value < 0 ? -1 : 1;
  if (held == way) return;
  held = way;
  // SDL's stick axes grow right and down.
  if (horizontal) move_focus(way < 0 ? FocusStep::Left : FocusStep::Right);
  else move_focus(way < 0 ? FocusStep::Up : FocusStep::Down);
}

void Game::open_pad(int device_index) {
  const SDL_JoystickID instance = SDL_JoystickGetDeviceInstanceID(device_index);
  // SDL announces a pad again when it is told of it twice; one handle is enough.
  if (std::any_of(pads_.begin(), pads_.end(), [&](const ControllerHandle& p) { return instance_of(p.get()) == instance; }))
    return;
  if (SDL_GameController* pad = SDL_GameControllerOpen(device_index)) pads_.emplace_back(pad);
}

void Game::close_pad(SDL_JoystickID instance) {
  pointer_.release(Pointer::Source::Pad, instance);
  pads_.erase(
      std::remove_if(pads_.begin(), pads_.end(), [&](const ControllerHandle& p) { return instance_of(p.get()) == instance; }),
      pads_.end());
}

void Game::release(const Release& release) {
  // A hold that began in the world (a jump) presses nothing it is let go over: a result window that
  // came up under the finger meanwhile keeps its buttons.
  Object* target = release.from_ui ? hit(release.at) : nullptr;
  if (target != nullptr && target->is_input_field()) focus(target);
  else end_focus();
  if (target != nullptr && scene_.button(*target) != nullptr && scene_.press(*target)) cues_.pressed();
}

Object* Game::hit(Vec2 at) const {
  return hit_test(painter_.draw_list(), scene_, painter_.projection(scene_), at);
}

const Object* Game::input_field_at(Vec2 at) const {
  const Object* target = hit(painter_.screen().to_logical(at));
  return target != nullptr && target->is_input_field() ? target : nullptr;
}

void Game::type_text(std::string_view text) {
  if (focused_ == nullptr || focused_->text_label() == nullptr) return;
  // What is typed over the whole text selected takes its place.
  if (all_selected_ && !text.empty()) focused_->text_label()->text.clear();
  all_selected_ = false;
  append_typed(focused_->text_label()->text, text);
}

void Game::press_key(SDL_Keycode code) {
  SDL_KeyboardEvent key{};
  key.type = SDL_KEYDOWN;
  key.state = SDL_PRESSED;
  key.keysym.sym = code;
  key.keysym.scancode = SDL_GetScancodeFromKey(code);
  handle_key(key);
}

bool Game::press_first_shown(const std::vector<Object*>& buttons) {
  for (Object* button : buttons) {
    if (button->visible()) return scene_.press(*button);
  }
  return false;
}

void Game::go_to_background() {
  if (in_background_) return;
  in_background_ = true;
  // The button-up that ends a hold may never come while the window is away.
  pointer_.reset();
  scene_.set_pointer_held(false);
  press_first_shown(buttons_.pause);
  // The system may end a game in the background without another word.
  store_.commit();
}

void Game::come_back() {
  in_background_ = false;
  clock_.reset();
}

bool Game::confirm() {
  if (!press_first_shown(buttons_.defaults)) return false;
  cues_.pressed();
  return true;
}

bool Game::escape() {
  if (!press_first_shown(buttons_.back) && !press_first_shown(buttons_.pause)) return false;
  cues_.pressed();
  return true;
}

bool Game::in_run() const {
  return std::any_of(buttons_.pause.begin(), buttons_.pause.end(), [](const Object* b) { return b->visible(); });
}

std::vector<std::pair<Object*, Rect>> Game::focusable() const {
  std::vector<std::pair<Object*, Rect>> out;
  const Projection projection = painter_.projection(scene_);
  const Rect screen = projection.logical_screen();
  for (const Drawable& d : painter_.draw_list().items()) {
    Object* object = d.object;
    if (!d.screen || !drawn_now(d) || (scene_.button(*object) == nullptr && !object->is_input_field())) continue;
    const Rect r = drawn_rect(d, projection);
    const Vec2 centre{r.x + r.w / 2, r.y + r.h / 2};
    // A button under another one (a page laid over the title) is not the one a press there takes.
    if (!screen.contains(centre) || hit(centre) != object) continue;
    out.emplace_back(object, r);
  }
  return out;
}

bool Game::move_focus(FocusStep step) {
  if (in_run()) return false;
  const std::vector<std::pair<Object*, Rect>> shown = focusable();
  std::vector<Rect> rects;
  std::optional<std::size_t> from;
  for (std::size_t i = 0; i < shown.size(); ++i) {
    rects.push_back(shown[i].second);
    if (ring_shown_ && shown[i].first == ringed_) from = i;
  }
  // The first step shows the ring where Enter would press: on the default button.
  if (!from) {
    for (std::size_t i = 0; i < shown.size() && !from; ++i) {
      for (const Object* d : buttons_.defaults) {
        if (shown[i].first == d) from = i;
      }
    }
    if (from) {
      ringed_ = shown[*from].first;
      ring_shown_ = true;
      return true;
    }
  }
  const std::optional<std::size_t> to = walk_focus(rects, from, step);
  ringed_ = to ? shown[*to].first : nullptr;
  ring_shown_ = true;
  return true;
}

void Game::keep_ring_on_screen() {
  if (!ring_shown_ || in_run()) return;
  const std::vector<std::pair<Object*, Rect>> shown = focusable();
  if (std::any_of(shown.begin(), shown.end(), [&](const auto& s) { return s.first == ringed_; })) return;
  ringed_ = nullptr;
  ring_shown_ = false;
  move_focus(FocusStep::Next);
  if (ringed_ == nullptr) ring_shown_ = true;  // nothing to ring yet: the next screen gets it
}

bool Game::press_ringed() {
  if (!ring_shown_ || ringed_ == nullptr || in_run()) return false;
  const std::vector<std::pair<Object*, Rect>> shown = focusable();
  if (std::none_of(shown.begin(), shown.end(), [&](const auto& s) { return s.first == ringed_; })) return false;
  if (ringed_->is_input_field()) {
    focus(ringed_);
    return true;
  }
  if (scene_.press(*ringed_)) cues_.pressed();
  return true;
}

void Game::set_sound(bool on) {
  audio_.set_muted(!on);
  if (sound_off_ != nullptr) *sound_off_ = on ? 0 : 1;
  player_.sound = on;
  save_player_settings(player_);
}

void Game::follow_sound_switch() {
  if (sound_off_ != nullptr && (*sound_off_ != 0) != audio_.muted()) set_sound(*sound_off_ == 0);
}

void Game::change_volume(int steps) {
  player_.volume = std::clamp(player_.volume + steps * PlayerSettings::kVolumeStep, 0, PlayerSettings::kMostVolume);
  audio_.set_volume(player_.volume);
  save_player_settings(player_);
  cues_.pressed();
}

void Game::focus(Object* field) {
  if (focused_ == field) return;
  focused_ = field;
  // The rectangle tells an input method where to show its candidates.
  if (const std::optional<Rect> r = window_rect(*field)) {
    SDL_Rect area{static_cast<int>(r->x), static_cast<int>(r->y), static_cast<int>(std::ceil(r->w)),
                  static_cast<int>(std::ceil(r->h))};
    SDL_SetTextInputRect(&area);
  }
  SDL_StartTextInput();
}

std::optional<Rect> Game::window_rect(const Object& object) const {
  for (const Drawable& d : painter_.draw_list().items()) {
    if (d.object != &object) continue;
    const Rect r = drawn_rect(d, painter_.projection(scene_));
    const Screen& screen = painter_.screen();
    const Vec2 top_left = screen.to_window({r.x, r.y});
    const Vec2 size = screen.to_window({r.w, r.h});
    return Rect{top_left.x, top_left.y, size.x, size.y};
  }
  return std::nullopt;
}

std::vector<Game::ShownItem> Game::shown_items() const {
  std::vector<ShownItem> out;
  const Projection projection = painter_.projection(scene_);
  const Screen& screen = painter_.screen();
  const Rect whole = projection.logical_screen();
  for (const Drawable& d : painter_.draw_list().items()) {
    if (!d.screen || !drawn_now(d)) continue;
    const Rect r = drawn_rect(d, projection);
    if (!r.overlaps(whole)) continue;
    const bool pressable = scene_.button(*d.object) != nullptr || d.object->is_input_field();
    const TextLabel* label = d.object->text_label();
    const float text = label != nullptr && !label->text.empty() ? label_pixels(d, projection) * screen.window_scale : 0;
    if (!pressable && text == 0) continue;
    const Vec2 top_left = screen.to_window({r.x, r.y});
    const Vec2 size = screen.to_window({r.w, r.h});
    out.push_back({d.object, Rect{top_left.x, top_left.y, size.x, size.y}, pressable, text});
  }
  return out;
}

void Game::end_focus() {
  if (focused_ == nullptr) return;
  focused_ = nullptr;
  all_selected_ = false;
  SDL_StopTextInput();
}

}  // namespace boingy::frontend
