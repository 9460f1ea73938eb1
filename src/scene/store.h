#pragma once

#include <cstdint>
#include <string_view>

namespace boingy {

// The preference store as the game sees it: 32-bit signed integers by case-sensitive key. Reads
// and writes are served from memory at once; the engine commits them. The game never deletes a key
// and never asks for a commit.
class Store {
 public:
  virtual ~Store() = default;
  virtual std::int32_t get_int(std::string_view key, std::int32_t fallback) const = 0;
  virtual void set_int(std::string_view key, std::int32_t value) = 0;
};

}  // namespace boingy
