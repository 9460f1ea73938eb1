#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace boingy {

// A hash that lets maps keyed by std::string be searched with a std::string_view, without
// building a string for every lookup (names are looked up on every message).
struct StringHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

template <class V>
using StringMap = std::unordered_map<std::string, V, StringHash, std::equal_to<>>;

}  // namespace boingy
