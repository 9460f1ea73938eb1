#include "frontend/raster_cache.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <SDL.h>

#include "frontend/svg_raster.h"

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
// of a millisecond at every start. The checksum needs to catch damage, not an adversary.
std::uint64_t hash_words(const unsigned char* data, std::size_t size) {
  constexpr std::uint64_t kPrime = 1099511628211ull;
  std::uint64_t lanes[4] = {1469598103934665603ull, 1469598103934665603ull ^ 1, 1469598103934665603ull ^ 2,
                            1469598103934665603ull ^ 3};
  std::size_t i = 0;
  for (; i + 32 <= size; i += 32) {
    for (int lane = 0; lane < 4; ++lane) {
      std::uint64_t word;
      std::memcpy(&word, data + i + 8 * lane, 8);
      lanes[lane] = (lanes[lane] ^ word) * kPrime;
    }
  }
  std::uint64_t h = lanes[0];
  for (int lane = 1; lane < 4; ++lane) h = (h ^ lanes[lane]) * kPrime;
  for (; i < size; ++i) h = (h ^ data[i]) * kPrime;
  return h ^ size;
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

RasterCache::RasterCache(std::optional<fs::path> folder) {
  if (!folder) return;
  std::error_code ec;
  fs::create_directories(*folder, ec);
  if (!ec && fs::is_directory(*folder, ec) && ::access(folder->c_str(), W_OK | X_OK) == 0) folder_ = std::move(folder);
}

RasterCache::~RasterCache() {
  if (!folder_) return;
  struct Entry {
    fs::path path;
    std::uintmax_t bytes;
    fs::file_time_type when;
  };
  std::vector<Entry> others;
  std::uintmax_t total = 0;
  std::error_code ec;
  for (fs::directory_iterator it(*folder_, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code e;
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
  char name[96];
  std::snprintf(name, sizeof name, "%016llx-%dx%d-%s.raster", static_cast<unsigned long long>(content), width, height,
                SvgRaster::version());
  return name;
}

bool RasterCache::has(const std::string& key) const {
  return folder_ && ::access((*folder_ / key).c_str(), R_OK) == 0;
}

bool RasterCache::read_into(const std::string& key, const Place& place) {
  if (!folder_) return false;
  const fs::path path = *folder_ / key;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  Header header{};
  struct stat info {};
  bool sound = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && read_all(fd, &header, sizeof header) &&
               std::memcmp(header.magic, kMagic, sizeof kMagic) == 0 && header.width > 0 && header.height > 0 &&
               header.width <= 16384 && header.height <= 16384 && SDL_BYTESPERPIXEL(header.format) == 4 &&
               static_cast<std::uint64_t>(info.st_size) == sizeof header + 4ull * header.width * header.height;
  void* pixels = nullptr;
  if (sound) {
    const std::size_t size = 4u * header.width * header.height;
    pixels = place(static_cast<int>(header.width), static_cast<int>(header.height), header.format);
    sound = pixels != nullptr && read_all(fd, pixels, size) &&
            hash_words(static_cast<const unsigned char*>(pixels), size) == header.checksum;
  }
  ::close(fd);
  // Nothing placed: the entry may be sound, the caller could not take it.
  if (sound || (pixels == nullptr && info.st_size > 0 && std::memcmp(header.magic, kMagic, sizeof kMagic) == 0 &&
                static_cast<std::uint64_t>(info.st_size) == sizeof header + 4ull * header.width * header.height)) {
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

void RasterCache::write(const std::string& key, SDL_Surface& surface) {
  if (!folder_ || surface.format->BytesPerPixel != 4) return;
  std::string temporary = (*folder_ / ".new-XXXXXX").string();
  const int fd = ::mkstemp(temporary.data());
  if (fd < 0) return;
  Header header{};
  std::memcpy(header.magic, kMagic, sizeof kMagic);
  header.width = static_cast<std::uint32_t>(surface.w);
  header.height = static_cast<std::uint32_t>(surface.h);
  header.format = surface.format->format;
  const std::size_t row = 4u * static_cast<std::size_t>(surface.w);
  SDL_LockSurface(&surface);
  // The pixels as they lie when the rows are packed, as they are in a 32-bit surface; else a copy.
  std::vector<unsigned char> copy;
  const unsigned char* pixels = static_cast<const unsigned char*>(surface.pixels);
  if (surface.pitch != static_cast<int>(row)) {
    copy.resize(row * static_cast<std::size_t>(surface.h));
    const auto pitch = static_cast<std::size_t>(surface.pitch);  // a surface's pitch is above 0
    for (std::size_t y = 0; y < static_cast<std::size_t>(surface.h); ++y) std::memcpy(copy.data() + row * y, pixels + pitch * y, row);
    pixels = copy.data();
  }
  const std::size_t size = row * static_cast<std::size_t>(surface.h);
  header.checksum = hash_words(pixels, size);
  const bool written = write_all(fd, &header, sizeof header) && write_all(fd, pixels, size);
  SDL_UnlockSurface(&surface);
  const bool closed = ::close(fd) == 0;
  std::error_code ec;
  if (written && closed) fs::rename(temporary, *folder_ / key, ec);
  if (!written || !closed || ec) fs::remove(temporary, ec);
  else used_.insert(key);
}

}  // namespace boingy::frontend
