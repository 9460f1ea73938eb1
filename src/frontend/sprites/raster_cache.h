#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "frontend/sdl_handles.h"

namespace boingy::frontend {

// Rasterized sprites kept on disk, so that a second start reads pixels instead of rasterizing the
// same SVG at the same size again. Each entry is named by a hash of the SVG's bytes, the size asked
// for and the rasterizer's version, and holds the raw pixels with a checksum (the raster keeps the
// SVG's proportions, so it may be a pixel or more short of the size asked on one side); an entry
// that is damaged in any way, or whose raster is not one made for the size its name gives, is
// ignored, removed and made again. Only regular files are opened (a FIFO where an entry goes is passed by, never waited on),
// and only names the cache makes are ever removed: its entries, and the temporaries of entries
// being written, which a game killed while writing leaves and the next start removes. The cache is
// optional: without a folder that can be used (none set, read-only, a browser's sandbox) it does
// nothing and says nothing.
class RasterCache {
 public:
  // ${XDG_CACHE_HOME:-$HOME/.cache}/boingy/rasters, or none when neither variable is set.
  static std::optional<std::filesystem::path> default_folder();

  // The game's cache is trimmed when it is dropped and sweeps the temporaries a killed game left;
  // its raster workers' are guests, which do neither (they see only the entries they made or read,
  // and another worker's temporary may be one being written).
  enum class Trim { kYes, kNo };
  // Makes `folder` if it is missing; off when it cannot. Removes the temporaries left in it (see
  // Trim).
  explicit RasterCache(std::optional<std::filesystem::path> folder, Trim trim = Trim::kYes);
  // Past kMaxBytes of entries in all, removes the entries this run did not use, oldest first;
  // nothing else in the folder is counted or touched (see Trim).
  ~RasterCache();
  RasterCache(const RasterCache&) = delete;
  RasterCache& operator=(const RasterCache&) = delete;

  bool on() const { return folder_.has_value(); }
  const std::optional<std::filesystem::path>& folder() const { return folder_; }
  // `key` was used by this run (read or written by a worker for it): the trim leaves it.
  void note_used(const std::string& key) { used_.insert(key); }

  // A hash of an SVG's bytes (or of any bytes: a raster's checksum), and the name of the entry for
  // that SVG rasterized at `width` x `height` by `decoder` (this build's SDL_image unless named: the
  // browser's raster cache names its own).
  static std::uint64_t content_hash(std::string_view svg);
  static std::string key(std::uint64_t content, int width, int height);
  static std::string key(std::uint64_t content, int width, int height, std::string_view decoder);
  // Whether there is an entry (not yet checked for damage) for `key`.
  bool has(const std::string& key) const;
  // The pixels kept for `key`, or null when there is no sound entry.
  SurfaceHandle read(const std::string& key);
  // Keeps `surface` (32 bits a pixel) for `key`; a failure only means it is not kept.
  void write(const std::string& key, SDL_Surface& surface);

  // The same a band of rows at a time: the entry is there only once finished with every row;
  // a writer dropped before leaves nothing. A writer of a cache that is off, or that could not
  // begin, takes the rows and keeps nothing.
  class Writer {
   public:
    Writer(Writer&&) noexcept;
    Writer& operator=(Writer&&) noexcept;
    ~Writer();
    // Writes the next `count` rows of `surface`, the one it was begun for.
    void add_rows(SDL_Surface& surface, int count);
    int rows_written() const;
    void finish();
    bool finished() const { return finished_; }

   private:
    friend class RasterCache;
    struct File;
    explicit Writer(std::unique_ptr<File> file);
    std::unique_ptr<File> file_;
    int rows_ = 0;
    bool finished_ = false;
  };
  Writer begin_write(const std::string& key, SDL_Surface& surface);

  static constexpr std::uintmax_t kMaxBytes = 64u << 20;

 private:
  // An entry read into memory of the caller's: `place` is given the entry's size and SDL pixel
  // format and returns where its width x height 4-byte pixels go, rows packed (null: nowhere).
  // False when there is no sound entry; what was placed is then no raster.
  using Place = std::function<void*(int width, int height, std::uint32_t format)>;
  bool read_into(const std::string& key, const Place& place);

  std::optional<std::filesystem::path> folder_;
  Trim trim_;
  std::set<std::string> used_;
};

}  // namespace boingy::frontend
