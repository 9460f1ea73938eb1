#pragma once

// What every target shares: libFuzzer hands bytes, the loaders read files. Each process writes its
// inputs into one private temporary folder, emptied after every input and removed at exit, so that
// nothing one input leaves behind (a backup, a file set aside) changes what the next one sees.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

namespace boingy_fuzz {

class Scratch {
 public:
  static Scratch& get() {
    static Scratch scratch;
    return scratch;
  }

  const std::filesystem::path& folder() const { return folder_; }

  // Writes `data` to `name` in the folder and returns its path.
  std::filesystem::path write(const std::string& name, const std::uint8_t* data, std::size_t size) const {
    const std::filesystem::path path = folder_ / name;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) std::abort();
    if (size > 0 && std::fwrite(data, 1, size, f) != size) std::abort();
    if (std::fclose(f) != 0) std::abort();
    return path;
  }

  // Leaves the folder empty for the next input.
  void clear() const {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder_, ec)) {
      std::filesystem::remove_all(entry.path(), ec);
    }
  }

  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;

 private:
  Scratch() {
    std::string pattern = (std::filesystem::temp_directory_path() / "boingy-fuzz-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    folder_ = pattern;
    owner_ = getpid();
  }
  ~Scratch() {
    // A forked child (libFuzzer's -fork mode) must not pull the folder from under its parent.
    if (getpid() != owner_) return;
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }

  std::filesystem::path folder_;
  pid_t owner_ = 0;
};

}  // namespace boingy_fuzz
