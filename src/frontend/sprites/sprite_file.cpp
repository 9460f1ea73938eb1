#include "frontend/sprites/sprite_file.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <memory>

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
    return "declares " + std::to_string(w) + "x" + std::to_string(h) + " pixels, over the " + std::to_string(kMaxSpriteSide) +
           " a side a sprite may have";
  }
  width = static_cast<int>(w);
  height = static_cast<int>(h);
  return std::nullopt;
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
    problem =
        "is " + std::to_string(size) + " bytes, more than a sprite file may be (" + std::to_string(kMaxFileBytes >> 20) + " MiB)";
    return std::nullopt;
  }
  SpriteFile file;
  file.svg = has_svg_extension(path);
  // Read in one block of the size measured (and a byte more, which shows a file grown since): a
  // stream's buffer would read it a few KB at a time, each a call into the browser's file system on
  // the web.
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(std::fopen(path.string().c_str(), "rb"), &std::fclose);
  if (!in) {
    problem = "cannot be opened for reading";
    return std::nullopt;
  }
  std::size_t block = static_cast<std::size_t>(size) + 1;
  for (;;) {
    const std::size_t had = file.bytes.size();
    file.bytes.resize(had + block);
    const std::size_t got = std::fread(file.bytes.data() + had, 1, block, in.get());
    file.bytes.resize(had + got);
    if (got < block) break;
    if (file.bytes.size() > kMaxFileBytes) {
      problem = "has grown to more than a sprite file may be (" + std::to_string(kMaxFileBytes >> 20) + " MiB)";
      return std::nullopt;
    }
    block = 64u << 10;
  }
  if (std::ferror(in.get()) != 0) {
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
    // SDL_image fits the SVG's own shape into the size asked.
    if (SDL_RWops* memory = SDL_RWFromConstMem(file.bytes.data(), static_cast<int>(file.bytes.size()))) {
      surface.reset(IMG_LoadSizedSVG_RW(memory, std::clamp(width, 1, kMaxSpriteSide), std::clamp(height, 1, kMaxSpriteSide)));
      SDL_RWclose(memory);
    }
    if (!surface) problem = std::string("cannot be read as an image (") + IMG_GetError() + ")";
    return surface;
  }
  if (SDL_RWops* memory = SDL_RWFromConstMem(file.bytes.data(), static_cast<int>(file.bytes.size()))) {
    // The PNG decoder alone: the header was checked as a PNG's.
    surface.reset(IMG_LoadPNG_RW(memory));
    SDL_RWclose(memory);
  }
  if (!surface) problem = std::string("cannot be read as an image (") + IMG_GetError() + ")";
  return surface;
}

const std::string& decoder_version() {
  static const std::string version = [] {
    const SDL_version* v = IMG_Linked_Version();
    return "nsvg-img" + std::to_string(v->major) + "." + std::to_string(v->minor) + "." + std::to_string(v->patch);
  }();
  return version;
}

}  // namespace boingy::frontend
