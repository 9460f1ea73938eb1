/*
 * Prints an error to stderr at once and keeps a copy until take() empties the list.
 */
#include "engine/log.h"

#include <cstdio>

namespace boingy {

void Log::error(std::string_view line) {
  std::fprintf(stderr, "boingy: %.*s\n", static_cast<int>(line.size()), line.data());
  unread_.emplace_back(line);
}

std::vector<std::string> Log::take() {
  std::vector<std::string> out;
  out.swap(unread_);
  return out;
}

}  // namespace boingy
