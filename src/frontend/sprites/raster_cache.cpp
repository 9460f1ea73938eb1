#include "frontend/sprites/raster_cache.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

#include <SDL.h>

#include "frontend/sprites/sprite_file.h"

namespace boingy::frontend {

namespace {

namespace fs = std::filesystem;

constexpr char kMagic[8] = {'B', 'O', 'I', 'N', 'G', 'Y', 'R', '1'};

// What an entry begins with; the pixels follow, row after row, 4 bytes each.
struct Header {
  char magic[8];
  std::uint32_t width;
  std::uint32_t height;
  std::uint32_t format;  // the SDL pixel format the rasterizer gave, kept as it was
  std::uint32_t reserved;
  std::uint64_t checksum;  // of the pixels
};

// A 64-bit hash: FNV-1a over 8-byte words, in four lanes at once so that megabytes take a fraction
// of a millisecond at every start. The checksum needs to catch damage, not an adversary. Bytes may
// come in pieces of any size: the hash is that of all of them in a row.
class Hash {
 public:
  void add(const unsigned char* data, std::size_t size) {
    size_ += size;
    while (size > 0 && (pending_ > 0 || size < kBlock)) {
      const std::size_t n = std::min(kBlock - pending_, size);
      std::memcpy(block_ + pending_, data, n);
      pending_ += n;
      data += n;
      size -= n;
      if (pending_ == kBlock) {
        mix(block_);
        pending_ = 0;
      }
    }
    for (; size >= kBlock; data += kBlock, size -= kBlock) mix(data);
    // Here either all was taken above (what is pending stays so) or nothing is pending.
    if (size > 0) {
      std::memcpy(block_, data, size);
      pending_ = size;
    }
  }
  std::uint64_t value() const {
    std::uint64_t h = lanes_[0];
    for (int lane = 1; lane < 4; ++lane) h = (h ^ lanes_[lane]) * kPrime;
    for (std::size_t i = 0; i < pending_; ++i) h = (h ^ block_[i]) * kPrime;
    return h ^ size_;
  }

 private:
  static constexpr std::uint64_t kPrime = 1099511628211ull;
  static constexpr std::size_t kBlock = 32;
  void mix(const unsigned char* block) {
    for (int lane = 0; lane < 4; ++lane) {
      std::uint64_t word;
      std::memcpy(&word, block + 8 * lane, 8);
      lanes_[lane] = (lanes_[lane] ^ word) * kPrime;
    }
  }
  std::uint64_t lanes_[4] = {1469598103934665603ull, 1469598103934665603ull ^ 1, 1469598103934665603ull ^ 2,
                             1469598103934665603ull ^ 3};
  unsigned char block_[kBlock] = {};
  std::size_t pending_ = 0;
  std::uint64_t size_ = 0;
};

std::uint64_t hash_words(const unsigned char* data, std::size_t size) {
  Hash h;
  h.add(data, size);
  return h.value();
}

bool read_all(int fd, void* to, std::size_t size) {
  auto* p = static_cast<unsigned char*>(to);
  while (size > 0) {
    const ssize_t n = ::read(fd, p, size);
    if (n <= 0) return false;
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

bool write_all(int fd, const void* from, std::size_t size) {
  const auto* p = static_cast<const unsigned char*>(from);
  while (size > 0) {
    const ssize_t n = ::write(fd, p, size);
    if (n <= 0) return false;
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// The raster size an entry's name gives: "<16 hex digits>-<W>x<H>-<rasterizer version>.raster".
// Only names of that form are the cache's entries, of this build's rasterizer or an older one.
std::optional<std::pair<std::uint32_t, std::uint32_t>> size_named_by(std::string_view name) {
  constexpr std::string_view suffix = ".raster";
  if (name.size() < 16 + suffix.size() || name.substr(name.size() - suffix.size()) != suffix) return std::nullopt;
  for (std::size_t i = 0; i < 16; ++i) {
    if (!std::isxdigit(static_cast<unsigned char>(name[i])) || std::isupper(static_cast<unsigned char>(name[i]))) {
      return std::nullopt;
    }
  }
  std::size_t at = 16;
  const auto number = [&](char end) -> std::optional<std::uint32_t> {
    if (at >= name.size() || name[at] < '1' || name[at] > '9') return std::nullopt;
    std::uint32_t n = 0;
    for (; at < name.size() && name[at] >= '0' && name[at] <= '9'; ++at) {
      if (n > 16384) return std::nullopt;
      n = n * 10 + static_cast<std::uint32_t>(name[at] - '0');
    }
    if (at >= name.size() || name[at] != end) return std::nullopt;
    ++at;
    return n;
  };
  if (name[at++] != '-') return std::nullopt;
  const std::optional<std::uint32_t> width = number('x');
  const std::optional<std::uint32_t> height = width ? number('-') : std::nullopt;
  if (!height || *width > 16384 || *height > 16384) return std::nullopt;
  const std::string_view version = name.substr(at, name.size() - suffix.size() - at);
  if (version.empty() || version.find('/') != std::string_view::npos) return std::nullopt;
  return std::pair{*width, *height};
}

// A temporary that begin_write made: ".new-" and mkstemp's six characters.
constexpr std::string_view kTemporaryPrefix = ".new-";
bool is_temporary_name(std::string_view name) {
  if (name.size() != kTemporaryPrefix.size() + 6 || name.substr(0, kTemporaryPrefix.size()) != kTemporaryPrefix) return false;
  return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(kTemporaryPrefix.size()), name.end(),
                     [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}

bool is_plain_file(const fs::path& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// Opens an entry for reading, never waiting: a FIFO (or anything else that is not a regular file)
// put where an entry goes is not read, nor removed, and a link is not followed.
int open_entry(const fs::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return -1;
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Whether a raster of `width` x `height` is what the loader makes when asked for `asked`: it keeps
// the SVG's proportions, so the raster fits inside the size asked and fills it on one side (to the
// pixel, its scale being rounded down).
bool fits_asked(std::uint32_t width, std::uint32_t height, std::pair<std::uint32_t, std::uint32_t> asked) {
  const auto fills = [](std::uint32_t side, std::uint32_t of) { return side + 1 >= of; };
  return width >= 1 && height >= 1 && width <= asked.first && height <= asked.second &&
         (fills(width, asked.first) || fills(height, asked.second));
}

// Whether the header read from an entry named `key`, of `bytes` bytes, is sound: this format, a
// raster made for the size the name gives (an entry of another is not trusted for it), and the
// length that raster takes.
bool header_sound(const Header& header, const std::string& key, std::uint64_t bytes) {
  const auto named = size_named_by(key);
  return named && std::memcmp(header.magic, kMagic, sizeof kMagic) == 0 && fits_asked(header.width, header.height, *named) &&
         SDL_BYTESPERPIXEL(header.format) == 4 && bytes == sizeof header + 4ull * header.width * header.height;
}

}  // namespace

std::optional<fs::path> RasterCache::default_folder() {
#if defined(__EMSCRIPTEN__)
  // A browser's file system lives in memory: a raster kept there would only be a second copy.
  return std::nullopt;
#endif
  const char* cache = std::getenv("XDG_CACHE_HOME");
  if (cache != nullptr && cache[0] == '/') return fs::path(cache) / "boingy" / "rasters";
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') return fs::path(home) / ".cache" / "boingy" / "rasters";
  return std::nullopt;
}

RasterCache::RasterCache(std::optional<fs::path> folder, Trim trim) : trim_(trim) {
  if (!folder) return;
  std::error_code ec;
  fs::create_directories(*folder, ec);
  if (!ec && fs::is_directory(*folder, ec) && ::access(folder->c_str(), W_OK | X_OK) == 0) folder_ = std::move(folder);
  if (!folder_ || trim_ == Trim::kNo) return;
  // What a game killed while writing an entry left behind.
  for (fs::directory_iterator it(*folder_, ec), end; !ec && it != end; it.increment(ec)) {
    if (is_temporary_name(it->path().filename().string()) && is_plain_file(it->path())) {
      std::error_code ignored;
      fs::remove(it->path(), ignored);
    }
  }
}

RasterCache::~RasterCache() {
  if (!folder_ || trim_ == Trim::kNo) return;
  struct Entry {
    fs::path path;
    std::uintmax_t bytes;
    fs::file_time_type when;
  };
  std::vector<Entry> others;
  std::uintmax_t total = 0;
  std::error_code ec;
  // Only the cache's own entries are counted and removed: the folder may hold anything else (it
  // may be a link to a folder of the player's own files).
  for (fs::directory_iterator it(*folder_, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code e;
    if (!size_named_by(it->path().filename().string()) || !it->is_regular_file(e) || it->is_symlink(e)) continue;
    const std::uintmax_t bytes = it->file_size(e);
    if (e) continue;
    total += bytes;
    if (used_.count(it->path().filename().string()) == 0) others.push_back({it->path(), bytes, it->last_write_time(e)});
  }
  std::sort(others.begin(), others.end(), [](const Entry& a, const Entry& b) { return a.when < b.when; });
  for (const Entry& e : others) {
    if (total <= kMaxBytes) break;
    std::error_code ignored;
    if (fs::remove(e.path, ignored)) total -= e.bytes;
  }
}

std::uint64_t RasterCache::content_hash(std::string_view svg) {
  return hash_words(reinterpret_cast<const unsigned char*>(svg.data()), svg.size());
}

std::string RasterCache::key(std::uint64_t content, int width, int height) {
  return key(content, width, height, decoder_version());
}

std::string RasterCache::key(std::uint64_t content, int width, int height, std::string_view decoder) {
  char name[64];
  std::snprintf(name, sizeof name, "%016llx-%dx%d-", static_cast<unsigned long long>(content), width, height);
  return std::string(name).append(decoder).append(".raster");
}

bool RasterCache::has(const std::string& key) const {
  return folder_ && ::access((*folder_ / key).c_str(), R_OK) == 0;
}

bool RasterCache::read_into(const std::string& key, const Place& place) {
  if (!folder_ || !size_named_by(key)) return false;
  const fs::path path = *folder_ / key;
  const int fd = open_entry(path);
  if (fd < 0) return false;
  Header header{};
  struct stat info {};
  const bool header_read = ::fstat(fd, &info) == 0 && read_all(fd, &header, sizeof header) &&
                           header_sound(header, key, static_cast<std::uint64_t>(info.st_size));
  bool sound = header_read;
  void* pixels = nullptr;
  if (sound) {
    const std::size_t size = 4u * header.width * header.height;
    pixels = place(static_cast<int>(header.width), static_cast<int>(header.height), header.format);
    sound = pixels != nullptr && read_all(fd, pixels, size) &&
            hash_words(static_cast<const unsigned char*>(pixels), size) == header.checksum;
  }
  ::close(fd);
  // Nothing placed: the entry may be sound, the caller could not take it.
  if (sound || (header_read && pixels == nullptr)) {
    if (sound) used_.insert(key);
    return sound;
  }
  // Damaged or from another build: made again and written anew.
  std::error_code ignored;
  fs::remove(path, ignored);
  return false;
}

SurfaceHandle RasterCache::read(const std::string& key) {
  SurfaceHandle surface;
  const bool read = read_into(key, [&surface](int width, int height, std::uint32_t format) -> void* {
    surface.reset(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, format));
    return surface && surface->pitch == 4 * width ? surface->pixels : nullptr;
  });
  if (!read) surface.reset();
  return surface;
}

struct RasterCache::Writer::File {
  RasterCache* cache;
  std::string key;
  std::string temporary;
  int fd = -1;
  Header header{};
  Hash hash;
  bool failed = false;
  bool finished = false;
};

RasterCache::Writer::Writer(std::unique_ptr<File> file) : file_(std::move(file)) {}
RasterCache::Writer::Writer(Writer&&) noexcept = default;
RasterCache::Writer& RasterCache::Writer::operator=(Writer&&) noexcept = default;

RasterCache::Writer::~Writer() {
  if (!file_ || file_->finished) return;
  if (file_->fd >= 0) ::close(file_->fd);
  std::error_code ignored;
  fs::remove(file_->temporary, ignored);
}

int RasterCache::Writer::rows_written() const {
  return rows_;
}

void RasterCache::Writer::add_rows(SDL_Surface& surface, int count) {
  count = std::max(0, std::min(count, surface.h - rows_));
  if (!file_ || file_->failed || file_->finished) {
    rows_ += count;
    return;
  }
  const std::size_t row = 4u * static_cast<std::size_t>(surface.w);
  SDL_LockSurface(&surface);
  for (int y = rows_; y < rows_ + count && !file_->failed; ++y) {
    const auto* pixels =
        static_cast<const unsigned char*>(surface.pixels) + static_cast<std::size_t>(y) * static_cast<std::size_t>(surface.pitch);
    file_->hash.add(pixels, row);
    file_->failed = !write_all(file_->fd, pixels, row);
  }
  SDL_UnlockSurface(&surface);
  rows_ += count;
}

void RasterCache::Writer::finish() {
  finished_ = true;
  if (!file_ || file_->finished) return;
  File& f = *file_;
  bool written = !f.failed && rows_ == static_cast<int>(f.header.height);
  if (written) {
    f.header.checksum = f.hash.value();
    written = ::lseek(f.fd, 0, SEEK_SET) == 0 && write_all(f.fd, &f.header, sizeof f.header);
  }
  const bool closed = ::close(f.fd) == 0;
  f.fd = -1;
  std::error_code ec;
  const fs::path entry = *f.cache->folder_ / f.key;
  // Something that is not an entry where this one goes (a FIFO, a folder) is left as it is.
  struct stat there {};
  if (::lstat(entry.c_str(), &there) == 0 && !S_ISREG(there.st_mode)) written = false;
  if (written && closed) fs::rename(f.temporary, entry, ec);
  if (!written || !closed || ec) {
    fs::remove(f.temporary, ec);
  } else {
    f.cache->used_.insert(f.key);
  }
  f.finished = true;
}

RasterCache::Writer RasterCache::begin_write(const std::string& key, SDL_Surface& surface) {
  if (!folder_ || surface.format->BytesPerPixel != 4) return Writer(nullptr);
  auto file = std::make_unique<Writer::File>();
  file->cache = this;
  file->key = key;
  file->temporary = (*folder_ / (std::string(kTemporaryPrefix) + "XXXXXX")).string();
  file->fd = ::mkstemp(file->temporary.data());
  if (file->fd < 0) return Writer(nullptr);
  std::memcpy(file->header.magic, kMagic, sizeof kMagic);
  file->header.width = static_cast<std::uint32_t>(surface.w);
  file->header.height = static_cast<std::uint32_t>(surface.h);
  file->header.format = surface.format->format;
  // The header's place, filled with its checksum once every row is in.
  file->failed = !write_all(file->fd, &file->header, sizeof file->header);
  return Writer(std::move(file));
}

void RasterCache::write(const std::string& key, SDL_Surface& surface) {
  Writer writer = begin_write(key, surface);
  writer.add_rows(surface, surface.h);
  writer.finish();
}

}  // namespace boingy::frontend
