#include "frontend/session.h"

#include <iostream>
#include <system_error>
#include <vector>

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include "engine/scene_loader.h"
#include "frontend/sprites/sprites.h"
#include "platform/file_error.h"
#include "platform/settings_file.h"
#include "platform/side_by_side.h"

namespace boingy::frontend {

namespace {

namespace fs = std::filesystem;

constexpr const char* kDefaultScene = "assets/scenes/main.json";

// The shipped scene: where an installed game keeps it (share/boingy beside the executable's
// folder, as `cmake --install` lays it out), else in the current folder, else in the source tree
// above a built game (build/boingy). So an installed game and a built one start from any folder.
fs::path default_scene() {
  fs::path exe_folder;
  if (char* base = SDL_GetBasePath()) {
    exe_folder = fs::path(base).parent_path();
    SDL_free(base);
  }
  std::vector<fs::path> places;
  if (!exe_folder.empty()) places.push_back(exe_folder.parent_path() / "share/boingy/scenes/main.json");
  places.emplace_back(kDefaultScene);
  if (!exe_folder.empty()) places.push_back(exe_folder.parent_path() / kDefaultScene);
  std::error_code error;
  for (const fs::path& place : places) {
    if (fs::is_regular_file(place, error)) return place;
  }
  return kDefaultScene;
}

// SDL falls back on drivers that show nothing (offscreen, dummy) when it finds no display; a game
// that runs where nobody can see it must say so instead. Such a driver asked for by name
// (SDL_VIDEODRIVER, as the tests do) is taken.
std::string no_display_problem() {
  const char* driver = SDL_GetCurrentVideoDriver();
  const std::string name = driver != nullptr ? driver : "";
  if (name != "offscreen" && name != "dummy") return "";
  const char* asked = SDL_getenv("SDL_VIDEODRIVER");
  if (asked != nullptr && SDL_strcasecmp(asked, name.c_str()) == 0) return "";
  return "no display to open the window on (DISPLAY and WAYLAND_DISPLAY name none that SDL can reach); "
         "`boingy run` plays a script headless";
}

// A page's icons are its own (the web app's manifest): SDL gives a browser's canvas none, so the
// web build neither decodes one nor holds the image decoder it would take.
#if defined(__EMSCRIPTEN__)
constexpr bool kWindowTakesIcon = false;
#else
constexpr bool kWindowTakesIcon = true;
#endif

// The window's icon is the hero, as the launcher's is: the view's hero's sprite, else that of the
// first of his parts shown that has one (the skin he wears at the start).
void show_hero_as_icon(SDL_Window* window, const Scene& scene) {
  const Object* hero = scene.view().hero;
  if (hero == nullptr) return;
  const auto sprite_of = [&](const Object& o) -> const Look* {
    const Look* look = scene.look(o);
    return look != nullptr && !look->sprite.empty() ? look : nullptr;
  };
  const Look* look = sprite_of(*hero);
  for (std::size_t i = 0; look == nullptr && i < hero->children().size(); ++i) {
    if (hero->children()[i]->shown()) look = sprite_of(*hero->children()[i]);
  }
  if (look == nullptr) return;
  std::string problem;
  const std::optional<SpriteFile> file = read_sprite_file(look->sprite, problem);
  // A sprite that cannot be read is said when it is drawn; the window keeps the system's icon.
  if (!file) return;
  if (SurfaceHandle icon = decode_sprite(*file, 128, 128, problem)) SDL_SetWindowIcon(window, icon.get());
}

}  // namespace

SdlSession::SdlSession() {
  // Touches are counted from the finger events; mouse clicks must not come back as touches.
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    problem_ = "SDL cannot start: " + std::string(SDL_GetError());
    return;
  }
  problem_ = no_display_problem();
  if (!problem_.empty()) return;
  if (TTF_Init() != 0) {
    problem_ = std::string("the font renderer cannot start: ") + TTF_GetError();
    return;
  }
  IMG_Init(IMG_INIT_PNG);
}

SdlSession::~SdlSession() {
  IMG_Quit();
  // The constructor returns normally on failure, so this also runs when SDL_ttf never started.
  if (TTF_WasInit() != 0) TTF_Quit();
  SDL_Quit();
}

std::unique_ptr<PlaySession> PlaySession::open(const PlayOptions& options, const Registry& registry, int& exit_code) {
  std::unique_ptr<PlaySession> session(new PlaySession);
  PlaySession& s = *session;
  const auto to_log = [&log = s.log_](const std::string& line) { log.error(line); };
  try {
    if (options.settings) s.settings_ = load_settings(*options.settings);
    const fs::path store_path = options.store ? *options.store : default_store_path();
    const fs::path scene_path = options.scene ? *options.scene : default_scene();
    try {
      StoreOptions store_options = options.store_options;
      // The open's writing (the backup, or the making of a first store) waits until the first
      // frame is on the screen (frame()).
      store_options.finish_later = true;
      s.store_ = PrefStore::open(store_path, to_log, std::move(store_options));
    } catch (const StoreError& e) {
      std::cerr << "boingy play: the progress store " << store_path.string() << " cannot be opened: " << e.what() << '\n';
      exit_code = 1;
      return nullptr;
    }
    s.browser_ = std::make_unique<SystemBrowser>(to_log);
    ViewButtons buttons;
    const auto read_scene = [&] {
      s.scene_ = load_scene(scene_path, registry, Platform{*s.store_, s.calendar_, *s.browser_, s.settings_}, s.log_);
      std::vector<Problem> problems;
      buttons = resolve_view_buttons(*s.scene_, problems);
      if (!problems.empty()) throw FileError(scene_path.string(), std::move(problems));
    };
    // The scene needs nothing of SDL, and SDL's start (the display's connection) takes about as
    // long: the scene is read meanwhile. What the reading throws stops the game before anything
    // of SDL is looked at.
    side_by_side(read_scene, [&] { s.sdl_ = std::make_unique<SdlSession>(); });
    if (!s.sdl_->problem().empty()) {
      std::cerr << "boingy play: " << s.sdl_->problem() << '\n';
      exit_code = 1;
      return nullptr;
    }
    std::string problem;
    s.window_ = Window::open(s.scene_->view(), options.title, problem);
    if (!s.window_) {
      std::cerr << "boingy play: " << problem << '\n';
      exit_code = 1;
      return nullptr;
    }
    // The settings file can start the game muted (a kiosk, say); else the player's last choice does.
    const PlayerSettings player = load_player_settings();
    s.audio_ = std::make_unique<Audio>(!s.settings_.sound || !player.sound);
    s.fonts_ = std::make_unique<FontLibrary>();
    s.game_ = std::make_unique<Game>(*s.scene_, std::move(buttons), *s.store_, *s.window_, *s.audio_, *s.fonts_, player);
    s.game_->set_sprites_when_idle(options.sprites_when_idle);
    if (!options.finish_later) s.finish_opening();
  } catch (const FileError& e) {
    std::cerr << e.what() << '\n';
    exit_code = 2;
    return nullptr;
  }
  exit_code = 0;
  return session;
}

bool PlaySession::finish_opening_piece() {
  if (store_->opening_owed()) {
    store_->finish_opening();
    return true;
  }
  if (!icon_shown_) {
    icon_shown_ = true;
    if constexpr (kWindowTakesIcon) show_hero_as_icon(window_->sdl(), *scene_);
    return true;
  }
  if (!device_opened_) {
    device_opened_ = true;
    audio_->open_device();
    return true;
  }
  if (audio_->make_cue()) return true;
  game_->start_pads();
  return false;
}

std::optional<std::string> PlaySession::close(std::chrono::milliseconds store_wait) {
  game_.reset();
  fonts_.reset();
  audio_.reset();
  window_.reset();
  sdl_.reset();
  scene_.reset();
  return store_ ? store_->close(store_wait) : std::nullopt;
}

PlaySession::~PlaySession() {
  if (const std::optional<std::string> lost = close()) std::cerr << "boingy play: " << *lost << '\n';
}

}  // namespace boingy::frontend
