/*
 * Keeps rasterized sprites on disk, one file each, as a header followed by raw pixels, so that a
 * later run can load them instead of rasterizing again. An entry can be read or written whole, or
 * a few rows at a time through a Reader or Writer that must be finished for its result to count.
 * Writing goes to a temporary file that takes the entry's name only once complete; reading checks
 * the header before the pixels and the checksum after them. Keys read or written well are
 * remembered in `used_`, which spares them when the destructor trims the folder. Without a usable
 * folder the same calls do nothing and report a miss.
 */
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

#include "frontend/sprite_file.h"

namespace boingy::frontend {

namespace {

namespace fs = std::filesystem;

// Exactly eight characters with no terminating NUL, so it is compared with memcmp and never as a
// string.
constexpr char kMagic[8] = {'B', 'O', 'I', 'N', 'G', 'Y', 'R', '1'};

// What an entry begins with; the pixels follow, row after row, 4 bytes each.
struct Header {
  char magic[8];
  std::uint32_t width;
  std::uint32_t height;
  std::uint32_t format;  // the SDL pixel format the rasterizer gave, kept as it was
  // Fills the header to 24 bytes before the 64-bit checksum, so the struct has no hidden padding
  // and takes 32 bytes on disk. It is written as zero.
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
    std::memcpy(block_, data, size);
    pending_ = size;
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
      // Copied rather than read through a cast pointer, since the block may lie at any address.
      // The word has the machine's own byte order.
      std::memcpy(&word, block + 8 * lane, 8);
      lanes_[lane] = (lanes_[lane] ^ word) * kPrime;
    }
  }
  // Each lane starts from a different value, so the same words in two lanes still leave them
  // different.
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

// Loops because read() may give fewer bytes than asked. Reaching the end of the file early is a
// failure, and what was read until then stays in `to`.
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

// Loops because write() may take only part of the bytes. On false a part may already be in the
// file, so the caller has to discard it.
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
  // Only an absolute path is taken: an empty or relative value falls through to HOME, which gives
  // HOME/.cache/boingy/rasters under the same condition.
  if (cache != nullptr && cache[0] == '/') return fs::path(cache) / "boingy" / "rasters";
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') return fs::path(home) / ".cache" / "boingy" / "rasters";
  return std::nullopt;
}

RasterCache::RasterCache(std::optional<fs::path> folder, Trim trim) : trim_(trim) {
  if (!folder) return;
  std::error_code ec;
  fs::create_directories(*folder, ec);
  // `folder_` is set only if entries can be created and renamed in the folder, which takes both
  // write and search permission. Otherwise it stays empty, and that is what switches the cache off
  // everywhere else.
  if (!ec && fs::is_directory(*folder, ec) && ::access(folder->c_str(), W_OK | X_OK) == 0) folder_ = std::move(folder);
}

// Trims the folder to kMaxBytes, removing the entries written longest ago first. Entries used in
// this run count towards the total but are not candidates, so the folder can stay over the limit
// when they alone exceed it.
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
  for (fs::directory_iterator it(*folder_, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code e;
    const std::uintmax_t bytes = it->file_size(e);
    if (e) continue;
    total += bytes;
    // Works because a key is also the entry's file name.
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

// The name carries what the raster depends on: the picture's hash, the size and the decoder's
// version. A change in one of them leads to another file, and the old one stays until it is
// trimmed. Content 0x1f at 64 by 32 gives "000000000000001f-64x32-", then the version and
// ".raster".
std::string RasterCache::key(std::uint64_t content, int width, int height) {
  char name[96];
  std::snprintf(name, sizeof name, "%016llx-%dx%d-%s.raster", static_cast<unsigned long long>(content), width, height,
                decoder_version().c_str());
  return name;
}

// Tells only that the file can be read. Its content is not checked, so a read that follows may
// still fail.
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
  // The tests run in this order because each relies on the one before: the header's fields mean
  // nothing until it is fully read and its magic matches. The file's size must fit exactly: a 64
  // by 32 raster takes 32 + 4 * 64 * 32 = 8224 bytes.
  bool sound = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && read_all(fd, &header, sizeof header) &&
               std::memcmp(header.magic, kMagic, sizeof kMagic) == 0 && header.width > 0 && header.height > 0 &&
               header.width <= 16384 && header.height <= 16384 && SDL_BYTESPERPIXEL(header.format) == 4 &&
               static_cast<std::uint64_t>(info.st_size) == sizeof header + 4ull * header.width * header.height;
  void* pixels = nullptr;
  if (sound) {
    // Cannot wrap in 32 bits: the largest size let through, 16384 by 16384, makes 2^30 bytes.
    const std::size_t size = 4u * header.width * header.height;
    // The caller gives the memory only now that the size is known to be plausible. The checksum is
    // compared after the pixels are in it, so on false that memory may hold damaged pixels.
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
    // The pixels are read in one run, rows back to back, so a surface whose rows are padded cannot
    // take them and is refused.
    return surface && surface->pitch == 4 * width ? surface->pixels : nullptr;
  });
  if (!read) surface.reset();
  return surface;
}

// A write in progress. It owns `fd` and the temporary file until finish() or the destructor
// disposes of them, and `cache` is a plain pointer, so the cache must outlive the writer. Once
// `failed` is set, no more rows are written and finish() discards the file.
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

// A writer dropped before finish() leaves nothing behind: its temporary file is removed. One that
// was moved from has no file and does nothing.
RasterCache::Writer::~Writer() {
  if (!file_ || file_->finished) return;
  if (file_->fd >= 0) ::close(file_->fd);
  std::error_code ignored;
  fs::remove(file_->temporary, ignored);
}

int RasterCache::Writer::rows_written() const { return rows_; }

void RasterCache::Writer::add_rows(SDL_Surface& surface, int count) {
  // Never goes past the surface's last row: with 90 of 100 rows written, a call for 30 takes 10.
  count = std::max(0, std::min(count, surface.h - rows_));
  if (!file_ || file_->failed || file_->finished) {
    // Rows are counted even when nothing is written, so a caller that goes by rows_written() still
    // reaches the end.
    rows_ += count;
    return;
  }
  const std::size_t row = 4u * static_cast<std::size_t>(surface.w);
  SDL_LockSurface(&surface);
  for (int y = rows_; y < rows_ + count && !file_->failed; ++y) {
    // Rows are found by the surface's pitch but only their 4 * w bytes are written, which leaves
    // any padding out of the entry.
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
  // A writer finished before its last row counts as failed, and its file is removed.
  bool written = !f.failed && rows_ == static_cast<int>(f.header.height);
  if (written) {
    f.header.checksum = f.hash.value();
    written = ::lseek(f.fd, 0, SEEK_SET) == 0 && write_all(f.fd, &f.header, sizeof f.header);
  }
  // Closed before the rename, because close() can still report a failed write.
  const bool closed = ::close(f.fd) == 0;
  f.fd = -1;
  std::error_code ec;
  // The rename within one folder replaces an older entry in one step, so a reader opening this
  // name finds the old file or the complete new one.
  if (written && closed) fs::rename(f.temporary, *f.cache->folder_ / f.key, ec);
  if (!written || !closed || ec) {
    fs::remove(f.temporary, ec);
  } else {
    f.cache->used_.insert(f.key);
  }
  f.finished = true;
}

struct RasterCache::Reader::File {
  RasterCache* cache;
  std::string key;
  int fd = -1;
  Header header{};
  Hash hash;
  bool failed = false;
};

RasterCache::Reader::Reader(std::unique_ptr<File> file) : file_(std::move(file)) {}
RasterCache::Reader::Reader(Reader&&) noexcept = default;
RasterCache::Reader& RasterCache::Reader::operator=(Reader&&) noexcept = default;
// A read given up halfway only closes the file; the entry stays, since nothing was found wrong
// with it.
RasterCache::Reader::~Reader() {
  if (file_ && file_->fd >= 0) ::close(file_->fd);
}

int RasterCache::Reader::width() const { return static_cast<int>(file_->header.width); }
int RasterCache::Reader::height() const { return static_cast<int>(file_->header.height); }
std::uint32_t RasterCache::Reader::format() const { return file_->header.format; }

// `pixels` is the start of the whole image, not of the next row: with a width of 100 and 10 rows
// read, the next bytes go to offset 4000. The image's rows must be packed, 4 * width bytes each.
// After a failed read, later calls do nothing and finish() returns false.
void RasterCache::Reader::read_rows(void* pixels, int count) {
  File& f = *file_;
  count = std::max(0, std::min(count, height() - rows_));
  if (f.failed || count == 0) return;
  const std::size_t row = 4u * f.header.width;
  auto* to = static_cast<unsigned char*>(pixels) + row * static_cast<std::size_t>(rows_);
  const std::size_t size = row * static_cast<std::size_t>(count);
  f.failed = !read_all(f.fd, to, size);
  if (!f.failed) f.hash.add(to, size);
  rows_ += count;
}

// The pixels may be used only once this returns true: all rows were read and the checksum matches.
// Otherwise the entry is deleted, so that the next lookup misses.
bool RasterCache::Reader::finish() {
  File& f = *file_;
  const bool sound = !f.failed && rows_ == height() && f.hash.value() == f.header.checksum;
  ::close(f.fd);
  f.fd = -1;
  if (sound) {
    f.cache->used_.insert(f.key);
  } else {
    // Damaged: made again and written anew.
    std::error_code ignored;
    fs::remove(*f.cache->folder_ / f.key, ignored);
  }
  return sound;
}

std::optional<RasterCache::Reader> RasterCache::begin_read(const std::string& key) {
  if (!folder_) return std::nullopt;
  auto file = std::make_unique<Reader::File>();
  file->cache = this;
  file->key = key;
  file->fd = ::open((*folder_ / key).c_str(), O_RDONLY | O_CLOEXEC);
  if (file->fd < 0) return std::nullopt;
  // The reader takes the file over before the checks, so each way out from here closes it.
  Reader reader(std::move(file));
  Reader::File& f = *reader.file_;
  Header& header = f.header;
  struct stat info {};
  const bool sound = ::fstat(f.fd, &info) == 0 && S_ISREG(info.st_mode) && read_all(f.fd, &header, sizeof header) &&
                     std::memcmp(header.magic, kMagic, sizeof kMagic) == 0 && header.width > 0 && header.height > 0 &&
                     header.width <= 16384 && header.height <= 16384 && SDL_BYTESPERPIXEL(header.format) == 4 &&
                     static_cast<std::uint64_t>(info.st_size) == sizeof header + 4ull * header.width * header.height;
  if (!sound) {
    // Sends finish() down its failure path, which closes the file and deletes the entry. The
    // header may be partly read or all zero here, so its fields cannot be left to decide that.
    f.failed = true;
    reader.finish();
    return std::nullopt;
  }
  return reader;
}

RasterCache::Writer RasterCache::begin_write(const std::string& key, SDL_Surface& surface) {
  // A writer without a file accepts the same calls and keeps nothing, so callers need no separate
  // path when the cache is off or the pixels are not 4 bytes each.
  if (!folder_ || surface.format->BytesPerPixel != 4) return Writer(nullptr);
  auto file = std::make_unique<Writer::File>();
  file->cache = this;
  file->key = key;
  file->temporary = (*folder_ / ".new-XXXXXX").string();
  // mkstemp puts the unique name into the string itself, in place of the X's. The file lies in the
  // cache's own folder so that the final rename stays within one file system.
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

// Reports no failure: an entry that could not be kept is simply missing at the next lookup.
void RasterCache::write(const std::string& key, SDL_Surface& surface) {
  Writer writer = begin_write(key, surface);
  writer.add_rows(surface, surface.h);
  writer.finish();
}

}  // namespace boingy::frontend
