#include "frontend/sprite_file.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <unordered_set>

#include <SDL.h>
#include <SDL_image.h>

namespace boingy::frontend {

namespace {

namespace fs = std::filesystem;

// A sprite file bigger than this is not read: the largest PNG a sprite may be, 4096 px a side,
// compresses far below it, and an SVG of that size is no sprite.
constexpr std::uintmax_t kMaxFileBytes = 64u << 20;

bool has_svg_extension(const fs::path& path) {
  std::string ext = path.extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  return ext == ".svg";
}

std::uint32_t big_endian(const std::string& bytes, std::size_t at) {
  std::uint32_t v = 0;
  for (std::size_t i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
  return v;
}

// A PNG starts with its signature and then its IHDR chunk, whose first fields are the width and
// the height; that is all that is read before deciding to decode it.
std::optional<std::string> check_png_header(const std::string& bytes, int& width, int& height) {
  static constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  constexpr std::size_t kHeaderEnd = 8 + 4 + 4 + 4 + 4;  // signature, length, "IHDR", width, height
  if (bytes.size() < kHeaderEnd || !std::equal(std::begin(kSignature), std::end(kSignature), bytes.begin(),
                                               [](unsigned char a, char b) { return a == static_cast<unsigned char>(b); })) {
    return std::string("is not a PNG image");
  }
  if (bytes.compare(12, 4, "IHDR") != 0) return std::string("is not a PNG image (it does not begin with its header)");
  const std::uint32_t w = big_endian(bytes, 16);
  const std::uint32_t h = big_endian(bytes, 20);
  if (w == 0 || h == 0) return "declares a size of " + std::to_string(w) + "x" + std::to_string(h) + " pixels";
  if (w > static_cast<std::uint32_t>(kMaxSpriteSide) || h > static_cast<std::uint32_t>(kMaxSpriteSide)) {
    return "declares " + std::to_string(w) + "x" + std::to_string(h) + " pixels, over the " +
           std::to_string(kMaxSpriteSide) + " a side a sprite may have";
  }
  width = static_cast<int>(w);
  height = static_cast<int>(h);
  return std::nullopt;
}

// SDL_image 2.6 returns from an SVG whose size comes out as nothing ("Couldn't parse SVG image")
// without freeing the document it parsed. While one SVG is read, SDL's allocator notes what this
// thread allocates and has not freed, so that what a failed read leaves behind can be freed.
// The hooks only pass calls on to SDL's own functions, so memory from either side may be freed by
// the other.
class SdlAllocationWatch {
 public:
  SdlAllocationWatch() {
    // SDL keeps a thread's error message in memory of its own, made on first use: make it now, so
    // that it is not taken for what the read left behind.
    SDL_ClearError();
    if (watching_ != nullptr) return;
    SDL_GetMemoryFunctions(&malloc_, &calloc_, &realloc_, &free_);
    if (SDL_SetMemoryFunctions(on_malloc, on_calloc, on_realloc, on_free) != 0) return;
    watching_ = this;
    thread_ = SDL_ThreadID();
  }
  ~SdlAllocationWatch() {
    if (watching_ != this) return;
    SDL_SetMemoryFunctions(malloc_, calloc_, realloc_, free_);
    watching_ = nullptr;
  }
  SdlAllocationWatch(const SdlAllocationWatch&) = delete;
  SdlAllocationWatch& operator=(const SdlAllocationWatch&) = delete;

  void free_what_is_left() {
    if (watching_ != this) return;
    for (void* p : live_) free_(p);
    live_.clear();
  }

 private:
  static bool mine() { return watching_ != nullptr && SDL_ThreadID() == thread_; }
  static void note(void* p) {
    if (p == nullptr || !mine()) return;
    try {
      watching_->live_.insert(p);
    } catch (...) {
      // Out of memory: the block is not noted, and at worst stays allocated.
    }
  }
  static void* SDLCALL on_malloc(size_t size) {
    void* p = malloc_(size);
    note(p);
    return p;
  }
  static void* SDLCALL on_calloc(size_t count, size_t size) {
    void* p = calloc_(count, size);
    note(p);
    return p;
  }
  static void* SDLCALL on_realloc(void* old, size_t size) {
    // A block made before the watch began is not the read's to free, whatever becomes of it.
    const bool noted = old == nullptr || (mine() && watching_->live_.count(old) > 0);
    void* p = realloc_(old, size);
    if (noted && p != nullptr) {
      if (old != nullptr) watching_->live_.erase(old);
      note(p);
    }
    return p;
  }
  static void SDLCALL on_free(void* p) {
    if (p != nullptr && watching_ != nullptr) watching_->live_.erase(p);
    free_(p);
  }

  static inline SdlAllocationWatch* watching_ = nullptr;
  static inline SDL_threadID thread_ = 0;
  static inline SDL_malloc_func malloc_ = nullptr;
  static inline SDL_calloc_func calloc_ = nullptr;
  static inline SDL_realloc_func realloc_ = nullptr;
  static inline SDL_free_func free_ = nullptr;
  std::unordered_set<void*> live_;
};

SurfaceHandle rasterize_svg(const std::string& bytes, int width, int height) {
  SDL_RWops* memory = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  if (memory == nullptr) return nullptr;
  SdlAllocationWatch watch;
  SurfaceHandle surface(IMG_LoadSizedSVG_RW(memory, width, height));
  if (!surface) watch.free_what_is_left();
  SDL_RWclose(memory);
  return surface;
}

}  // namespace

std::optional<SpriteFile> read_sprite_file(const fs::path& path, std::string& problem) {
  std::error_code ec;
  const std::uintmax_t size = fs::file_size(path, ec);
  if (ec) {
    problem = "cannot be read (" + ec.message() + ")";
    return std::nullopt;
  }
  if (size > kMaxFileBytes) {
    problem = "is " + std::to_string(size) + " bytes, more than a sprite file may be (" +
              std::to_string(kMaxFileBytes >> 20) + " MiB)";
    return std::nullopt;
  }
  SpriteFile file;
  file.svg = has_svg_extension(path);
  std::ifstream in(path, std::ios::binary);
  file.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (!in && !in.eof()) {
    problem = "cannot be read";
    return std::nullopt;
  }
  if (!file.svg) {
    if (auto bad = check_png_header(file.bytes, file.width, file.height)) {
      problem = *bad;
      return std::nullopt;
    }
  }
  return file;
}

SurfaceHandle decode_sprite(const SpriteFile& file, int width, int height, std::string& problem) {
  SurfaceHandle surface;
  if (file.svg) {
    surface = rasterize_svg(file.bytes, std::clamp(width, 1, kMaxSpriteSide), std::clamp(height, 1, kMaxSpriteSide));
  } else if (SDL_RWops* memory = SDL_RWFromConstMem(file.bytes.data(), static_cast<int>(file.bytes.size()))) {
    // The PNG decoder alone: the header was checked as a PNG's.
    surface.reset(IMG_LoadPNG_RW(memory));
    SDL_RWclose(memory);
  }
  if (!surface) problem = std::string("cannot be read as an image (") + IMG_GetError() + ")";
  return surface;
}

}  // namespace boingy::frontend
