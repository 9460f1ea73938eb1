#include "frontend/game.h"

#include <algorithm>
#include <cmath>

#include "frontend/sprite_budget.h"
#include "frontend/text_entry.h"

namespace boingy::frontend {

namespace {

// The keys that stand for the pointer held, by their place on the keyboard (W is where WASD has
// its up, whatever letter the layout prints on it).
bool jump_key(SDL_Scancode key) { return key == SDL_SCANCODE_SPACE || key == SDL_SCANCODE_UP || key == SDL_SCANCODE_W; }

SDL_JoystickID instance_of(SDL_GameController* pad) { return SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad)); }

}  // namespace

Game::Game(Scene& scene, ViewButtons buttons, PrefStore& store, Window& window, Audio& audio, FontLibrary& fonts)
    : scene_(scene),
      buttons_(std::move(buttons)),
      store_(store),
      window_(window),
      audio_(audio),
      painter_(window.renderer(), scene, fonts, window.screen()),
      pointer_([this](Vec2 at) { return on_ui(painter_.draw_list(), scene_, painter_.projection(scene_), at); }),
      cues_(scene.sounds()),
      hero_(scene.view().hero) {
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

  if (focused_ != nullptr && !focused_->visible()) end_focus();
  scene_.set_pointer_held(pointer_.held_in_frame());
  pointer_.next_frame();

  scene_.run_frame(clock_.tick());
  if (hero_ != nullptr && hero_->visible() && hero_->body() != nullptr) {
    cues_.hero(hero_->body()->velocity().y, scene_.pointer_held());
  }
  const auto due = cues_.take();
  for (std::size_t i = 0; i < due.size(); ++i) {
    if (due[i]) audio_.play(static_cast<Cue>(i));
  }

  const std::uint64_t made = painter_.sprites_made();
  if (!window_.minimized()) {
    // The first frame shows its sprites whole, waiting for them a moment (the start's time); every
    // later one takes in what has come, and where the platform has idle time of its own between
    // frames (the browser's), it does that then instead (prepare_sprites).
    if (first_frame_) painter_.prepare_shown(scene_, window_.screen(), kFirstFrameWait);
    else painter_.prepare(scene_, window_.screen(), sprites_when_idle_ ? 0 : kTextureWork);
    painter_.draw(scene_, window_.screen(), focused_);
    SDL_RenderPresent(window_.renderer());
  }
  // The first frame's work is the start's (its sprites, its labels, a browser's shaders): the
  // world was not on the screen yet, and the next frame would otherwise step it through all that
  // time at once.
  if (first_frame_) clock_.restart();
  first_frame_ = false;
  prepared_sprites_ = painter_.sprites_made() != made;
  store_.commit();
  return true;
}

void Game::prepare_sprites(double seconds) {
  if (!first_frame_ && !window_.minimized()) painter_.prepare(scene_, window_.screen(), seconds);
}

bool Game::handle(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
    case SDL_APP_TERMINATING:
      return false;
    case SDL_APP_WILLENTERBACKGROUND:
    case SDL_APP_DIDENTERBACKGROUND:
      go_to_background();
      break;
    case SDL_APP_DIDENTERFOREGROUND:
      come_back();
      break;
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        // Not SDL_WINDOWEVENT_HIDDEN: X11 reports a new window hidden once while mapping it.
        case SDL_WINDOWEVENT_FOCUS_LOST:
        case SDL_WINDOWEVENT_MINIMIZED:
          go_to_background();
          break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SHOWN:
          come_back();
          break;
        default:
          break;
      }
      break;
    case SDL_KEYDOWN:
      handle_key(event.key);
      break;
    case SDL_KEYUP:
      // Also with a field in focus: a jump key held before the typing began is let go.
      if (jump_key(event.key.keysym.scancode)) pointer_.release(Pointer::Source::Key, event.key.keysym.scancode);
      break;
    case SDL_TEXTINPUT:
      type_text(event.text.text);
      break;
    case SDL_CONTROLLERDEVICEADDED:
      open_pad(event.cdevice.which);
      break;
    case SDL_CONTROLLERDEVICEREMOVED:
      close_pad(event.cdevice.which);
      break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      handle_pad_button(event.cbutton);
      break;
    default:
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
  // A field in focus takes the keyboard: Space there is text, not a jump.
  if (focused_ != nullptr) {
    if (code == SDLK_BACKSPACE && focused_->text_label() != nullptr) erase_last_character(focused_->text_label()->text);
    else if (enter || code == SDLK_ESCAPE) end_focus();
    return;
  }
  if (jump_key(key.keysym.scancode)) {
    pointer_.press(Pointer::Source::Key, key.keysym.scancode, false);
    return;
  }
  if (key.repeat != 0) return;
  if (enter) confirm();
  else if (code == SDLK_ESCAPE || code == SDLK_AC_BACK) escape();
  else if (code == SDLK_m) audio_.toggle_mute();
}

void Game::handle_pad_button(const SDL_ControllerButtonEvent& button) {
  const bool down = button.state == SDL_PRESSED;
  switch (button.button) {
    case SDL_CONTROLLER_BUTTON_A:
      // A confirms where a screen has a default button, and jumps everywhere else; a press that
      // pressed a button is the UI's, as a tap on it is.
      if (down) pointer_.press(Pointer::Source::Pad, button.which, confirm());
      else pointer_.release(Pointer::Source::Pad, button.which);
      break;
    case SDL_CONTROLLER_BUTTON_B:
      if (down) escape();
      break;
    case SDL_CONTROLLER_BUTTON_START:
      // Start: the default button of a menu, else the pause of a run.
      if (down && !confirm() && press_first_shown(buttons_.pause)) cues_.pressed();
      break;
    default:
      break;
  }
}

void Game::open_pad(int device_index) {
  const SDL_JoystickID instance = SDL_JoystickGetDeviceInstanceID(device_index);
  // SDL announces a pad again when it is told of it twice; one handle is enough.
  if (std::any_of(pads_.begin(), pads_.end(), [&](const ControllerHandle& p) { return instance_of(p.get()) == instance; })) return;
  if (SDL_GameController* pad = SDL_GameControllerOpen(device_index)) pads_.emplace_back(pad);
}

void Game::close_pad(SDL_JoystickID instance) {
  pointer_.release(Pointer::Source::Pad, instance);
  pads_.erase(std::remove_if(pads_.begin(), pads_.end(), [&](const ControllerHandle& p) { return instance_of(p.get()) == instance; }),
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

Object* Game::hit(Vec2 at) const { return hit_test(painter_.draw_list(), scene_, painter_.projection(scene_), at); }

const Object* Game::input_field_at(Vec2 at) const {
  const Object* target = hit(painter_.screen().to_logical(at));
  return target != nullptr && target->is_input_field() ? target : nullptr;
}

void Game::type_text(std::string_view text) {
  if (focused_ != nullptr && focused_->text_label() != nullptr) append_typed(focused_->text_label()->text, text);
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

void Game::end_focus() {
  if (focused_ == nullptr) return;
  focused_ = nullptr;
  SDL_StopTextInput();
}

}  // namespace boingy::frontend
