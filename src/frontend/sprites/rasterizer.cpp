#include "frontend/sprites/rasterizer.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>

#include "frontend/sanitizers.h"
#include "frontend/sprites/raster_cache.h"
#include "frontend/sprites/sprite_budget.h"
#include "frontend/sprites/sprite_file.h"

extern char** environ;

namespace boingy::frontend {

namespace {

namespace fs = std::filesystem;

constexpr std::uint32_t kJobMagic = 0x314a5242;   // "BRJ1"
constexpr std::uint32_t kDoneMagic = 0x31445242;  // "BRD1"
constexpr std::uint32_t kMostPathBytes = 4096;
constexpr std::uint32_t kMostProblemBytes = 4096;
constexpr std::uint32_t kMostKeyBytes = 256;

// What goes to a worker: the header, then the path's bytes.
struct JobHeader {
  std::uint32_t magic;
  std::int32_t width;
  std::int32_t height;
  std::uint32_t path_bytes;
};

// What comes back: the header, the problem's bytes, the raster cache entry's name, then (with no
// problem) the RGBA32 pixels, rows packed.
struct DoneHeader {
  std::uint32_t magic;
  std::int32_t width;
  std::int32_t height;
  std::uint32_t problem_bytes;
  std::uint32_t key_bytes;
};

fs::path& worker_program() {
  static fs::path program;
  return program;
}

double now_seconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

bool read_exactly(int fd, void* to, std::size_t size) {
  auto* p = static_cast<unsigned char*>(to);
  while (size > 0) {
    const ssize_t n = ::read(fd, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

bool write_exactly(int fd, const void* from, std::size_t size) {
  const auto* p = static_cast<const unsigned char*>(from);
  while (size > 0) {
    const ssize_t n = ::send(fd, p, size, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// Bytes resident of process `pid`, or 0 when it cannot be told.
long long resident_bytes(pid_t pid) {
  std::ifstream statm("/proc/" + std::to_string(pid) + "/statm");
  long long size = 0;
  long long resident = 0;
  if (!(statm >> size >> resident)) return 0;
  return resident * sysconf(_SC_PAGESIZE);
}

// Seconds of processor time process `pid` has used, or -1 when it cannot be told.
double cpu_seconds(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return -1;
  // Past the command's name in brackets (which may hold spaces), utime and stime are the 12th and
  // 13th fields.
  const std::size_t close = line.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream fields(line.substr(close + 2));
  std::string field;
  long long user = 0;
  long long system = 0;
  for (int i = 1; i <= 13 && fields >> field; ++i) {
    if (i == 12) user = std::atoll(field.c_str());
    if (i == 13) system = std::atoll(field.c_str());
  }
  return static_cast<double>(user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

std::string reason_of(int status) {
  if (WIFSIGNALED(status)) return "its rasterizer was stopped by signal " + std::to_string(WTERMSIG(status));
  return "its rasterizer ended with exit code " + std::to_string(WEXITSTATUS(status));
}

// The worker's own limit on its address space: what it has mapped once started, and kRasterBytes
// more. Not under the address sanitizer, which reserves terabytes of it up front: there the game's
// watch on the worker's resident memory is the only limit.
void limit_address_space() {
#if !defined(BOINGY_LEAK_CHECKED)
  std::ifstream statm("/proc/self/statm");
  long long pages = 0;
  if (!(statm >> pages)) return;
  const auto limit = static_cast<rlim_t>(pages * sysconf(_SC_PAGESIZE) + kRasterBytes);
  const rlimit r{limit, limit};
  setrlimit(RLIMIT_AS, &r);
#endif
}

}  // namespace

void set_raster_worker_program(fs::path program) {
  worker_program() = std::move(program);
}

// The pixels of `path` at `width` x `height`, read back from `cache` when it keeps them, else made
// (and then kept, an SVG's); `key` is the cache's entry for them, if any.
SurfaceHandle make_pixels(const std::string& path, int width, int height, RasterCache& cache, std::string& key,
                          std::string& problem) {
  std::optional<SpriteFile> file = read_sprite_file(path, problem);
  if (!file) return nullptr;
  width = std::clamp(width, 1, kMaxSpriteSide);
  height = std::clamp(height, 1, kMaxSpriteSide);
  SurfaceHandle pixels;
  if (file->svg && cache.on()) {
    key = RasterCache::key(RasterCache::content_hash(file->bytes), width, height);
    pixels = cache.read(key);
    if (pixels && pixels->format->format == SDL_PIXELFORMAT_RGBA32) return pixels;
  }
  pixels = decode_sprite(*file, width, height, problem);
  if (pixels && pixels->format->format != SDL_PIXELFORMAT_RGBA32) {
    pixels.reset(SDL_ConvertSurfaceFormat(pixels.get(), SDL_PIXELFORMAT_RGBA32, 0));
    if (!pixels) problem = "cannot be converted to RGBA (" + sdl_error() + ")";
  }
  if (pixels && !key.empty()) cache.write(key, *pixels);
  return pixels;
}

int run_raster_worker(const char* kept_in) {
  // A worker ends with the game, however the game ends.
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() == 1) return 0;
  limit_address_space();
  // Up: the game times a job from here, not from the start of a process still loading.
  const unsigned char hello = 1;
  if (!write_exactly(1, &hello, 1)) return 0;
  RasterCache cache(kept_in != nullptr && kept_in[0] != '\0' ? std::optional<fs::path>(kept_in) : std::nullopt,
                    RasterCache::Trim::kNo);
  for (;;) {
    JobHeader job{};
    if (!read_exactly(0, &job, sizeof job)) return 0;  // the game has closed its end: done
    if (job.magic != kJobMagic || job.path_bytes > kMostPathBytes) return 2;
    std::string path(job.path_bytes, '\0');
    if (!read_exactly(0, path.data(), path.size())) return 0;
    std::string problem;
    std::string key;
    SurfaceHandle pixels = make_pixels(path, job.width, job.height, cache, key, problem);
    if (pixels) problem.clear();
    else if (problem.empty()) problem = "cannot be read as an image";
    problem.resize(std::min<std::size_t>(problem.size(), kMostProblemBytes));
    if (key.size() > kMostKeyBytes) key.clear();
    const DoneHeader done{kDoneMagic, pixels ? pixels->w : 0, pixels ? pixels->h : 0, static_cast<std::uint32_t>(problem.size()),
                          static_cast<std::uint32_t>(key.size())};
    bool sent = write_exactly(1, &done, sizeof done) && write_exactly(1, problem.data(), problem.size()) &&
                write_exactly(1, key.data(), key.size());
    if (pixels) {
      SDL_LockSurface(pixels.get());
      for (int y = 0; sent && y < pixels->h; ++y) {
        sent = write_exactly(1, static_cast<const unsigned char*>(pixels->pixels) + y * pixels->pitch,
                             static_cast<std::size_t>(pixels->w) * 4);
      }
      SDL_UnlockSurface(pixels.get());
    }
    if (!sent) return 0;
  }
}

struct Rasterizer::Impl {
  struct Worker {
    pid_t pid = -1;
    int socket = -1;
    bool busy = false;
    bool ready = false;  // it has said it is up: its job's time runs from then
    RasterJob job;
    double started = 0;
    double cpu_at_start = 0;         // its processor time when its job began
    std::vector<unsigned char> got;  // its answer's header and texts, so far
    SurfaceHandle pixels;            // its answer's pixels, once the header has said their size
    std::size_t pixels_got = 0;      // bytes of them come so far
  };

  fs::path program;
  std::string kept_in;
  std::deque<RasterJob> queue;
  std::vector<Worker> workers;
  std::vector<RasterDone> finished;

  ~Impl() {
    for (Worker& w : workers) stop(w);
  }

  void stop(Worker& w) {
    if (w.socket >= 0) ::close(w.socket);
    w.socket = -1;
    if (w.pid > 0) {
      ::kill(w.pid, SIGKILL);
      int status = 0;
      while (::waitpid(w.pid, &status, 0) < 0 && errno == EINTR) {
      }
    }
    w.pid = -1;
    w.busy = false;
    w.got.clear();
    w.pixels.reset();
    w.pixels_got = 0;
  }

  // The job under way in `w` ends with `problem`, and the worker with it.
  void fail(Worker& w, std::string problem) {
    RasterDone d;
    d.sprite = w.job.sprite;
    d.width = w.job.width;
    d.height = w.job.height;
    d.problem = std::move(problem);
    finished.push_back(std::move(d));
    stop(w);
  }

  bool start(Worker& w, std::string& problem) {
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
      problem = std::string("cannot start its rasterizer (") + std::strerror(errno) + ")";
      return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[1], 0);
    posix_spawn_file_actions_adddup2(&actions, ends[1], 1);
    const std::string file = program.string();
    char* argv[] = {const_cast<char*>(file.c_str()), const_cast<char*>(kRasterWorkerFlag), kept_in.data(), nullptr};
    pid_t pid = -1;
    const int error = ::posix_spawn(&pid, file.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(ends[1]);
    if (error != 0) {
      ::close(ends[0]);
      problem = "cannot start its rasterizer " + file + " (" + std::strerror(error) + ")";
      return false;
    }
    w.pid = pid;
    w.socket = ends[0];
    w.ready = false;
    return true;
  }

  // Hands queued jobs to idle workers, starting workers as needed.
  void dispatch() {
    while (!queue.empty()) {
      auto idle = std::find_if(workers.begin(), workers.end(), [](const Worker& w) { return !w.busy; });
      if (idle == workers.end()) {
        if (static_cast<int>(workers.size()) >= kRasterWorkers) return;
        workers.emplace_back();
        idle = workers.end() - 1;
      }
      Worker& w = *idle;
      w.job = std::move(queue.front());
      queue.pop_front();
      w.busy = true;
      w.started = now_seconds();
      w.cpu_at_start = w.pid > 0 ? cpu_seconds(w.pid) : 0;
      w.got.clear();
      w.pixels.reset();
      w.pixels_got = 0;
      std::string problem;
      if (w.pid < 0 && !start(w, problem)) {
        fail(w, problem);
        continue;
      }
      const std::string path = w.job.path.string();
      const JobHeader header{kJobMagic, w.job.width, w.job.height, static_cast<std::uint32_t>(path.size())};
      if (path.size() > kMostPathBytes || !write_exactly(w.socket, &header, sizeof header) ||
          !write_exactly(w.socket, path.data(), path.size())) {
        fail(w, "cannot be handed to its rasterizer");
      }
    }
  }

  // Reads what `w` has sent; a whole answer ends its job. The header and texts are read into
  // `got` a part at a time, each exactly as long as it is; the pixels then go straight into the
  // surface they are handed over in, as the socket brings them: a large raster is never copied
  // whole in one frame, nor held twice.
  void take_in(Worker& w) {
    for (;;) {
      unsigned char hello = 0;
      unsigned char* into = &hello;
      std::size_t room = 1;
      if (w.ready && w.pixels) {
        into = static_cast<unsigned char*>(w.pixels->pixels) + w.pixels_got;
        room = pixel_bytes(*w.pixels) - w.pixels_got;
      } else if (w.ready) {
        room = text_bytes_wanted(w);
        const std::size_t had = w.got.size();
        w.got.resize(had + room);
        into = w.got.data() + had;
      }
      const ssize_t n = ::recv(w.socket, into, room, MSG_DONTWAIT);
      if (w.ready && !w.pixels) w.got.resize(w.got.size() - room + static_cast<std::size_t>(std::max<ssize_t>(n, 0)));
      if (n > 0) {
        if (!w.ready) {
          // Its hello: the job's time runs from here.
          w.ready = true;
          w.started = now_seconds();
          w.cpu_at_start = cpu_seconds(w.pid);
          continue;
        }
        if (w.pixels) w.pixels_got += static_cast<std::size_t>(n);
        if (answered(w)) return;
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && errno == EAGAIN) return;
      // The worker is gone (a crash, a limit of its own): its status says why.
      int status = 0;
      ::close(w.socket);
      w.socket = -1;
      const pid_t pid = w.pid;
      w.pid = -1;
      while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
      fail(w, reason_of(status));
      return;
    }
  }

  static std::size_t pixel_bytes(const SDL_Surface& s) {
    return static_cast<std::size_t>(s.w) * static_cast<std::size_t>(s.h) * 4;
  }

  // The bytes of `w`'s answer's header and texts that have not come yet (the header's first).
  static std::size_t text_bytes_wanted(const Worker& w) {
    if (w.got.size() < sizeof(DoneHeader)) return sizeof(DoneHeader) - w.got.size();
    DoneHeader h;
    std::memcpy(&h, w.got.data(), sizeof h);
    // answered() has looked at the header before any text is read; the limits hold here anyway.
    return sizeof h + std::min(h.problem_bytes, kMostProblemBytes) + std::min(h.key_bytes, kMostKeyBytes) - w.got.size();
  }

  // Whether `w`'s answer is complete; if so it is finished (or found unsound, and the worker
  // stopped).
  bool answered(Worker& w) {
    if (w.got.size() < sizeof(DoneHeader)) return false;
    DoneHeader h;
    std::memcpy(&h, w.got.data(), sizeof h);
    const bool sized = h.width >= 0 && h.height >= 0 && h.width <= kMaxSpriteSide && h.height <= kMaxSpriteSide;
    if (h.magic != kDoneMagic || !sized || h.problem_bytes > kMostProblemBytes || h.key_bytes > kMostKeyBytes) {
      fail(w, "its rasterizer answered something unsound");
      return true;
    }
    if (text_bytes_wanted(w) > 0) return false;
    const bool has_pixels = h.problem_bytes == 0 && h.width > 0 && h.height > 0;
    if (has_pixels && !w.pixels) {
      // Packed rows: a surface of 32 bits a pixel has no padding (its pitch is 4-aligned).
      w.pixels.reset(SDL_CreateRGBSurfaceWithFormat(0, h.width, h.height, 32, SDL_PIXELFORMAT_RGBA32));
      w.pixels_got = 0;
      if (w.pixels && w.pixels->pitch == 4 * h.width) return false;
      w.pixels.reset();
      fail(w, "has no pixels (" + sdl_error() + ")");
      return true;
    }
    if (w.pixels && w.pixels_got < pixel_bytes(*w.pixels)) return false;
    // An answer is all a worker sends for its job: anything after it is unsound.
    unsigned char more = 0;
    if (::recv(w.socket, &more, 1, MSG_PEEK | MSG_DONTWAIT) > 0) {
      fail(w, "its rasterizer answered something unsound");
      return true;
    }
    RasterDone d;
    d.sprite = w.job.sprite;
    d.width = w.job.width;
    d.height = w.job.height;
    const char* text = reinterpret_cast<const char*>(w.got.data() + sizeof h);
    d.problem.assign(text, h.problem_bytes);
    d.kept_as.assign(text + h.problem_bytes, h.key_bytes);
    d.pixels = std::move(w.pixels);
    if (h.problem_bytes == 0 && !d.pixels) d.problem = "has no pixels";
    finished.push_back(std::move(d));
    w.busy = false;
    w.got.clear();
    w.pixels_got = 0;
    return true;
  }

  // One look at every busy worker: its answer, its time and its memory.
  void step() {
    const double now = now_seconds();
    for (Worker& w : workers) {
      if (!w.busy) continue;
      take_in(w);
      if (!w.busy) continue;
      if (!w.ready && now - w.started > kWorkerStartSeconds) {
        fail(w, "cannot be rasterized: its rasterizer did not start");
      } else if (w.ready && (cpu_seconds(w.pid) - w.cpu_at_start > kRasterSeconds || now - w.started > kRasterWallSeconds)) {
        // Its own processor time: a worker held back by a busy machine is not one that spins.
        fail(w, "took more than " + std::to_string(static_cast<int>(kRasterSeconds)) + " s to rasterize; given up");
      } else if (resident_bytes(w.pid) > kRasterBytes) {
        fail(w, "needed more than " + std::to_string(kRasterBytes >> 20) + " MiB to rasterize; given up");
      }
    }
    dispatch();
  }

  bool busy() const {
    return !queue.empty() || std::any_of(workers.begin(), workers.end(), [](const Worker& w) { return w.busy; });
  }
};

Rasterizer::Rasterizer(std::optional<fs::path> kept_in) : impl_(std::make_unique<Impl>()) {
  if (kept_in) impl_->kept_in = kept_in->string();
  impl_->program = worker_program();
  if (impl_->program.empty()) {
    std::error_code ec;
    impl_->program = fs::read_symlink("/proc/self/exe", ec);
  }
}

Rasterizer::~Rasterizer() = default;

bool Rasterizer::can_wait() {
  return true;
}

void Rasterizer::submit(RasterJob job, bool urgent) {
  ++pending_;
  if (urgent) impl_->queue.push_front(std::move(job));
  else impl_->queue.push_back(std::move(job));
  impl_->dispatch();
}

void Rasterizer::collect(std::vector<RasterDone>& done) {
  if (pending_ == 0) return;
  impl_->step();
  pending_ -= impl_->finished.size();
  for (RasterDone& d : impl_->finished) done.push_back(std::move(d));
  impl_->finished.clear();
}

void Rasterizer::wait(double seconds, std::vector<RasterDone>& done) {
  const double until = now_seconds() + seconds;
  impl_->step();
  while (impl_->busy()) {
    const double left = until - now_seconds();
    if (left <= 0) break;
    std::vector<pollfd> fds;
    for (const Impl::Worker& w : impl_->workers) {
      if (w.busy && w.socket >= 0) fds.push_back({w.socket, POLLIN, 0});
    }
    const double nap = std::min(left, kRasterWatchEvery);
    ::poll(fds.data(), fds.size(), static_cast<int>(nap * 1000) + 1);
    impl_->step();
  }
  pending_ -= impl_->finished.size();
  for (RasterDone& d : impl_->finished) done.push_back(std::move(d));
  impl_->finished.clear();
}

}  // namespace boingy::frontend
