#include "frontend/session.h"

#include <iostream>

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include "engine/scene_loader.h"
#include "platform/file_error.h"
#include "platform/settings_file.h"

namespace boingy::frontend {

namespace {

namespace fs = std::filesystem;

constexpr const char* kDefaultScene = "assets/scenes/main.json";

fs::path default_scene() {
  if (fs::exists(kDefaultScene)) return kDefaultScene;
  if (char* base = SDL_GetBasePath()) {
    const fs::path beside = fs::path(base).parent_path().parent_path() / kDefaultScene;
    SDL_free(base);
    if (fs::exists(beside)) return beside;
  }
  return kDefaultScene;
}

}  // namespace

SdlSession::SdlSession() {
  // Touches are counted from the finger events; mouse clicks must not come back as touches.
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    problem_ = "SDL cannot start: " + std::string(SDL_GetError());
    return;
  }
  if (TTF_Init() != 0) {
    problem_ = std::string("the font renderer cannot start: ") + TTF_GetError();
    return;
  }
  IMG_Init(IMG_INIT_PNG);
}

SdlSession::~SdlSession() {
  IMG_Quit();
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
    try {
      s.store_ = PrefStore::open(store_path, to_log, options.store_options);
    } catch (const StoreError& e) {
      std::cerr << "boingy play: the progress store " << store_path.string() << " cannot be opened: " << e.what() << '\n';
      exit_code = 1;
      return nullptr;
    }
    s.browser_ = std::make_unique<SystemBrowser>(to_log);
    const fs::path scene_path = options.scene ? *options.scene : default_scene();
    s.scene_ = load_scene(scene_path, registry, Platform{*s.store_, s.calendar_, *s.browser_, s.settings_}, s.log_);
    std::vector<Problem> problems;
    ViewButtons buttons = resolve_view_buttons(*s.scene_, problems);
    if (!problems.empty()) throw FileError(scene_path.string(), std::move(problems));

    s.sdl_ = std::make_unique<SdlSession>();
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
    s.audio_ = std::make_unique<Audio>(!s.settings_.sound);
    s.fonts_ = std::make_unique<FontLibrary>();
    s.game_ = std::make_unique<Game>(*s.scene_, std::move(buttons), *s.store_, *s.window_, *s.audio_, *s.fonts_);
    s.game_->set_sprites_when_idle(options.sprites_when_idle);
    if (!options.devices_later) s.start_devices();
  } catch (const FileError& e) {
    std::cerr << e.what() << '\n';
    exit_code = 2;
    return nullptr;
  }
  exit_code = 0;
  return session;
}

std::optional<std::string> PlaySession::close() {
  game_.reset();
  fonts_.reset();
  audio_.reset();
  window_.reset();
  sdl_.reset();
  scene_.reset();
  return store_ ? store_->close() : std::nullopt;
}

PlaySession::~PlaySession() {
  if (const std::optional<std::string> lost = close()) std::cerr << "boingy play: " << *lost << '\n';
}

}  // namespace boingy::frontend
