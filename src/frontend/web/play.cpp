// The web build's `boingy play`: the browser's animation frames drive the game, and the page keeps
// the store in IndexedDB (web/pre.js).
#include "frontend/play.h"

#include <memory>
#include <sstream>
#include <string>

#include <emscripten.h>

#include <nlohmann/json.hpp>

#include "frontend/session.h"

namespace boingy::frontend {

namespace {

// The page's side of the platform, in web/pre.js. (EM_JS ends in the brace of its own extern "C"
// block, so a semicolon after it would be an empty declaration.)
// The JavaScript of EM_JS is left as it is written: clang-format would break it.
// clang-format off
EM_JS(void, store_committed, (), { Module["boingyStoreCommitted"](); })
// clang-format on
// clang-format off
EM_JS(void, frame_done, (double work_ms), { Module["boingyFrameDone"](work_ms); })
// clang-format on
// clang-format off
EM_JS(void, show_failure, (), { Module["boingyShowFailure"](); })
// clang-format on
// clang-format off
EM_JS(void, game_started, (), { Module["boingyStarted"](); })
// clang-format on
// clang-format off
EM_JS(void, first_frame_drawn, (), { Module["boingyFirstFrameDrawn"](); })
// clang-format on
// A phone or a tablet: its pointer is a finger until a mouse says otherwise.
// clang-format off
EM_JS(int, touch_screen, (), { return (matchMedia("(pointer: coarse)").matches || navigator.maxTouchPoints > 0) ? 1 : 0; })
// clang-format on

// The session the browser's frames run, for the probe; null before it opens and after it closes.
PlaySession* running = nullptr;

// The window's icon, the sound's device and the pads, started once the first frame is on the
// screen (the page is silent until touched anyway), a piece a task: the icon, the device, each
// cue's samples (about a millisecond each), the pads, so that none holds up the page's frames for
// long. (The device's piece makes the browser's audio context, some 40 ms in headless chromium:
// made while the page loads, it held up main by more than that.)
void finish_opening(void* arg) {
  if (running == arg && running->finish_opening_piece()) emscripten_async_call(finish_opening, arg, 0);
}

void run_frame(void* arg) {
  auto* session = static_cast<PlaySession*>(arg);
  const double start = emscripten_get_now();
  if (!session->frame()) {
    emscripten_cancel_main_loop();
    running = nullptr;
    delete session;  // says on stderr what could not be saved, if anything
    return;
  }
  frame_done(emscripten_get_now() - start);
  static bool first = true;
  if (first) {
    emscripten_async_call(finish_opening, session, 0);
    first_frame_drawn();
  }
  first = false;
}

nlohmann::json probe_object(const PlaySession& session, const std::string& name) {
  const Object* found = nullptr;
  for (const auto& object : session.scene().objects()) {
    if (object->name() == name && (found == nullptr || (!found->visible() && object->visible()))) found = object.get();
  }
  if (found == nullptr) return nullptr;
  const Vec3 p = found->position();
  nlohmann::json out{
      {"visible", found->visible()}, {"position", {p.x, p.y}}, {"velocity", nullptr}, {"rect", nullptr}, {"text", nullptr}};
  if (found->body() != nullptr) out["velocity"] = {found->body()->velocity().x, found->body()->velocity().y};
  if (const std::optional<Rect> r = session.game().window_rect(*found)) out["rect"] = {r->x, r->y, r->w, r->h};
  if (found->text_label() != nullptr) out["text"] = found->text_label()->text;
  return out;
}

// An input field for the page's text field: where it was drawn (CSS pixels, null when it was not)
// and its text; "null" without a field.
const char* field_answer(const Game& game, const Object* field) {
  static std::string answer;
  if (field == nullptr) return "null";
  nlohmann::json out{{"rect", nullptr}, {"text", field->text_label() != nullptr ? field->text_label()->text : ""}};
  if (const std::optional<Rect> r = game.window_rect(*field)) out["rect"] = {r->x, r->y, r->w, r->h};
  answer = out.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  return answer.c_str();
}

}  // namespace

// The page's calls into the game (web/pre.js). A hidden page gets no animation frames, so SDL would
// hear of it only when the player comes back: the page says so itself, at once.

// The browser's idle time between frames: `ms` milliseconds for making the textures of sprites
// whose pixels the browser has made.
extern "C" EMSCRIPTEN_KEEPALIVE void boingy_idle(double ms) {
  if (running != nullptr) running->game().prepare_sprites(ms / 1000);
}

// The page is hidden (the home button, the lock, another tab) or turned upright: what is held is
// let go, a run pauses, and the store is committed (and then written back to IndexedDB).
extern "C" EMSCRIPTEN_KEEPALIVE void boingy_page_away() {
  if (running != nullptr) running->game().go_to_background();
}

extern "C" EMSCRIPTEN_KEEPALIVE void boingy_page_back() {
  if (running != nullptr) running->game().come_back();
}

// The phone's back gesture: Esc. With a field in focus it ends the typing, as Esc does; else it
// presses the back or pause button. Returns 1 when it did either, 0 when there was nothing to do.
extern "C" EMSCRIPTEN_KEEPALIVE int boingy_back() {
  if (running == nullptr) return 0;
  Game& game = running->game();
  if (game.focused_field() != nullptr) {
    game.press_key(SDLK_ESCAPE);
    return 1;
  }
  return game.escape() ? 1 : 0;
}

// Where the system covers the page's edges (a notch), in CSS pixels, as env(safe-area-inset-*) says.
extern "C" EMSCRIPTEN_KEEPALIVE void boingy_set_safe_area(float top, float right, float bottom, float left) {
  if (running != nullptr) running->window().set_safe_area({top, right, bottom, left});
}

// The phone's on-screen keyboard (web/keyboard.js): SDL's web port opens none, so the page types
// into the game's input fields through a text field of its own, laid over the field in focus.

// The input field in focus: {"rect": [x, y, w, h] in CSS pixels or null, "text": "..."}, or null.
extern "C" EMSCRIPTEN_KEEPALIVE const char* boingy_text_field() {
  return running != nullptr ? field_answer(running->game(), running->game().focused_field()) : "null";
}

// The input field that a tap let go at (x, y), in CSS pixels, would focus, the same way; null when
// it would focus none.
extern "C" EMSCRIPTEN_KEEPALIVE const char* boingy_input_field_at(float x, float y) {
  return running != nullptr ? field_answer(running->game(), running->game().input_field_at({x, y})) : "null";
}

// Text typed into the page's field (UTF-8), and the keys it passes on (SDL key codes: Backspace,
// Enter, Esc), handled at once as the desktop's keyboard's are. Only while a field is in focus: an
// Enter that came after the typing had ended would press the screen's default button.
extern "C" EMSCRIPTEN_KEEPALIVE void boingy_type(const char* text) {
  if (running != nullptr && text != nullptr) running->game().type_text(text);
}
extern "C" EMSCRIPTEN_KEEPALIVE void boingy_key(int code) {
  if (running != nullptr && running->game().focused_field() != nullptr) running->game().press_key(static_cast<SDL_Keycode>(code));
}

// The page's field lost the keyboard (the system's "done", the keyboard closed): the typing ends as
// after a tap elsewhere.
extern "C" EMSCRIPTEN_KEEPALIVE void boingy_end_typing() {
  if (running != nullptr) running->game().end_typing();
}

// What the page's tests read of the running game (web/pre.js: Module.boingyProbe). `names`: object
// names, one a line; of several objects of a name, the first shown in the scene, else the first.
// `keys`: store keys, one a line. Returns JSON: the frame count, the time scale, whether every
// sprite the screen shows is made at its drawn size, each key's value
// in the store (0 when it holds none), and for each name its shown state, world position, body
// velocity, where it was drawn (in the page's CSS pixels) and its text.
extern "C" EMSCRIPTEN_KEEPALIVE const char* boingy_probe(const char* names, const char* keys) {
  static std::string answer;
  if (running == nullptr) return "null";
  Scene& scene = running->scene();
  nlohmann::json objects = nlohmann::json::object();
  std::istringstream name_lines(names != nullptr ? names : "");
  for (std::string name; std::getline(name_lines, name);) objects[name] = probe_object(*running, name);
  nlohmann::json prefs = nlohmann::json::object();
  std::istringstream key_lines(keys != nullptr ? keys : "");
  for (std::string key; std::getline(key_lines, key);) prefs[key] = scene.store().get_int(key, 0);
  answer = nlohmann::json{{"frame", scene.frames()},
                          {"timeScale", scene.time_scale()},
                          {"spritesSharp", running->game().shown_sprites_settled()},
                          {"prefs", prefs},
                          {"objects", objects}}
               .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  return answer.c_str();
}

// What the last frame showed that a finger presses or an eye reads (web/pre.js: Module.boingyShown):
// {"buttons": [{"name", "rect"}], "labels": [{"name", "text", "size"}]}, rects in CSS pixels and
// each label's font size in CSS pixels; "null" before the game runs.
extern "C" EMSCRIPTEN_KEEPALIVE const char* boingy_shown() {
  static std::string answer;
  if (running == nullptr) return "null";
  nlohmann::json buttons = nlohmann::json::array();
  nlohmann::json labels = nlohmann::json::array();
  for (const Game::ShownItem& item : running->game().shown_items()) {
    const std::string& name = item.object->id().empty() ? item.object->name() : item.object->id();
    if (item.pressable) buttons.push_back({{"name", name}, {"rect", {item.rect.x, item.rect.y, item.rect.w, item.rect.h}}});
    if (item.text_size > 0)
      labels.push_back({{"name", name}, {"text", item.object->text_label()->text}, {"size", item.text_size}});
  }
  answer =
      nlohmann::json{{"buttons", buttons}, {"labels", labels}}.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  return answer.c_str();
}

int play(const PlayOptions& options, const Registry& registry) {
  PlayOptions web = options;
  // The page copies the store's folder to IndexedDB after each commit: the journal in memory
  // leaves the store one whole file between commits, in the desktop's format, and a commit makes
  // no other file (the folder is in memory too, and nothing else reads it).
  web.store_options.journal = StoreJournal::Memory;
  web.store_options.after_commit = [] { store_committed(); };
  web.finish_later = true;
  // Sprites' textures made in the browser's idle time (web/pre.js calls boingy_idle): a frame keeps
  // to its own work.
  web.sprites_when_idle = true;
  int code = 0;
  std::unique_ptr<PlaySession> session = PlaySession::open(web, registry, code);
  if (!session) {
    show_failure();
    return code;
  }
  // The browser calls back after this function and main have returned, which is why the session
  // is on the heap; it is deleted when the player quits. 0 frames a second: at the display's rate.
  running = session.release();
  running->scene().set_touch_pointer(touch_screen() != 0);
  game_started();
  emscripten_set_main_loop_arg(run_frame, running, 0, 0);
  return 0;
}

}  // namespace boingy::frontend
