#include "frontend/screenshot.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include "frontend/draw/painter.h"
#include "frontend/sprites/sprites.h"

namespace boingy::frontend {

namespace {

// SDL, SDL_ttf and SDL_image for one screenshot, shut down again after it unless they were running
// before (SDL_Quit also frees the hints set here).
class HeadlessSession {
 public:
  HeadlessSession() {
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
      // No window is ever made, but nothing may reach for a display either.
      SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "dummy", SDL_HINT_OVERRIDE);
      // SDL's own SIGTERM handler only queues a quit, which a headless run never reads: the
      // signal keeps ending the run at once.
      SDL_SetHintWithPriority(SDL_HINT_NO_SIGNAL_HANDLERS, "1", SDL_HINT_OVERRIDE);
      if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        problem_ = "SDL cannot start: " + sdl_error();
        return;
      }
      owns_sdl_ = true;
      IMG_Init(IMG_INIT_PNG);
    }
    if (TTF_WasInit() == 0) {
      if (TTF_Init() != 0) {
        problem_ = std::string("the font renderer cannot start: ") + TTF_GetError();
        return;
      }
      owns_ttf_ = true;
    }
  }
  ~HeadlessSession() {
    if (owns_ttf_) TTF_Quit();
    if (owns_sdl_) {
      IMG_Quit();
      SDL_Quit();
    }
  }
  HeadlessSession(const HeadlessSession&) = delete;
  HeadlessSession& operator=(const HeadlessSession&) = delete;

  const std::optional<std::string>& problem() const { return problem_; }

 private:
  bool owns_sdl_ = false;
  bool owns_ttf_ = false;
  std::optional<std::string> problem_;
};

std::string errno_text(int error) {
  return std::error_code(error, std::generic_category()).message();
}

// What stands at a path that is not a regular file, as words for a message.
const char* kind_of(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a FIFO (named pipe)";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  return "not a regular file";
}

// The PNG's bytes go to one descriptor, and the first failed write is kept: SDL_image's own
// writer would report success for a file cut short by a full disk.
struct Sink {
  int fd;
  int error = 0;
};

size_t sink_write(SDL_RWops* rw, const void* data, size_t size, size_t count) {
  auto& sink = *static_cast<Sink*>(rw->hidden.unknown.data1);
  const auto* p = static_cast<const unsigned char*>(data);
  std::size_t left = size * count;
  while (left > 0 && sink.error == 0) {
    const ssize_t n = ::write(sink.fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      sink.error = n < 0 ? errno : ENOSPC;
      break;
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  return sink.error == 0 ? count : 0;
}

Sint64 sink_seek(SDL_RWops* rw, Sint64 offset, int whence) {
  auto& sink = *static_cast<Sink*>(rw->hidden.unknown.data1);
  const int from = whence == RW_SEEK_SET ? SEEK_SET : whence == RW_SEEK_CUR ? SEEK_CUR : SEEK_END;
  return ::lseek(sink.fd, static_cast<off_t>(offset), from);
}

Sint64 sink_size(SDL_RWops* rw) {
  struct stat info {};
  return ::fstat(static_cast<Sink*>(rw->hidden.unknown.data1)->fd, &info) == 0 ? info.st_size : -1;
}

size_t sink_read(SDL_RWops*, void*, size_t, size_t) {
  return 0;
}
int sink_close(SDL_RWops* rw) {
  SDL_FreeRW(rw);
  return 0;
}

// Writes `surface` as a PNG to `path`, whole or not at all: only a regular file is written (a FIFO
// or a device there is refused, never opened to wait on or to fill), and a write that fails, a
// full disk among others, is the error; a file left cut short is emptied.
std::optional<std::string> save_png(SDL_Surface* surface, const std::filesystem::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
    return std::string("it is ") + kind_of(info.st_mode) + ", not a regular file";
  }
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0644);
  if (fd < 0) return "cannot be opened: " + errno_text(errno);
  Sink sink{fd};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return std::string("it is ") + kind_of(info.st_mode) + ", not a regular file";
  }
  std::optional<std::string> problem;
  if (::ftruncate(fd, 0) != 0) {
    problem = "cannot be emptied: " + errno_text(errno);
  } else {
    SDL_RWops* rw = SDL_AllocRW();
    if (rw == nullptr) {
      problem = "no stream: " + sdl_error();
    } else {
      rw->type = SDL_RWOPS_UNKNOWN;
      rw->hidden.unknown.data1 = &sink;
      rw->size = sink_size;
      rw->seek = sink_seek;
      rw->read = sink_read;
      rw->write = sink_write;
      rw->close = sink_close;
      const int saved = IMG_SavePNG_RW(surface, rw, 1);
      if (sink.error != 0) {
        problem = "cannot be written: " + errno_text(sink.error);
      } else if (saved != 0) {
        problem = std::string("cannot be written: ") + IMG_GetError();
      }
    }
  }
  // A PNG cut short is emptied, so that nothing under the name passes for the screenshot; should
  // even that fail, the problem is told all the same.
  if (problem && ::ftruncate(fd, 0) != 0) {
  }
  if (::close(fd) != 0 && !problem) problem = "cannot be written: " + errno_text(errno);
  return problem;
}

std::optional<std::string> draw_and_save(Scene& scene, const std::filesystem::path& path) {
  const View& view = scene.view();
  SurfaceHandle surface(SDL_CreateRGBSurfaceWithFormat(0, view.logical_width, view.logical_height, 32, SDL_PIXELFORMAT_ARGB8888));
  if (!surface)
    return "no surface of " + std::to_string(view.logical_width) + "x" + std::to_string(view.logical_height) + ": " + sdl_error();
  RendererHandle renderer(SDL_CreateSoftwareRenderer(surface.get()));
  if (!renderer) return "no software renderer: " + sdl_error();
  FontLibrary fonts;
  // The screen at the view's own shape: a screenshot is the scene as it was laid out.
  const Screen screen = design_screen(view);
  Painter painter(renderer.get(), scene, fonts, screen);
  // Every sprite shown, however long its raster takes (a raster past its limit fails first).
  painter.prepare_shown(scene, screen, 2 * kRasterSeconds);
  painter.draw(scene, screen, nullptr);
  // The renderer batches its drawing; the surface holds the frame only once the batch is flushed.
  SDL_RenderFlush(renderer.get());
  return save_png(surface.get(), path);
}

}  // namespace

std::optional<std::string> take_screenshot(Scene& scene, const std::filesystem::path& path) {
  HeadlessSession session;
  if (session.problem()) return session.problem();
  return draw_and_save(scene, path);
}

}  // namespace boingy::frontend
