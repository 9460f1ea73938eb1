#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace boingy {

// The engine's log: each error one line on stderr, also kept so that a scenario (`boingy run`) can
// hand out what arrived since its last look.
class Log {
 public:
  void error(std::string_view line);
  // The lines since the previous call.
  std::vector<std::string> take();

 private:
  std::vector<std::string> unread_;
};

}  // namespace boingy
