#include "platform/browser.h"

#include "platform/quoted.h"

#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace boingy {

namespace {

// An address is ASCII: in a message it is cut here and anything else in it escaped.
constexpr std::size_t max_quoted_length = 200;

// Openers started earlier and not yet reaped. The game never waits for an opener (that would stall
// a frame), and it has no threads to wait in, so each call reaps, without blocking, the openers
// that have finished since; the rest are reaped by a later call or vanish with the game.
std::vector<pid_t>& running_openers() {
  static std::vector<pid_t> pids;
  return pids;
}

void reap_finished_openers() {
  std::vector<pid_t>& pids = running_openers();
  pids.erase(std::remove_if(pids.begin(), pids.end(),
                            [](pid_t pid) {
                              int status = 0;
                              const pid_t result = ::waitpid(pid, &status, WNOHANG);
                              // -1 means someone else reaped it already (or SIGCHLD is ignored).
                              return result == pid || (result == -1 && errno != EINTR);
                            }),
             pids.end());
}

}  // namespace

void SystemBrowser::open(std::string_view address) {
  reap_finished_openers();
  if (const std::optional<std::string> why = web_address_refusal(address)) {
    if (report_) report_("browser: refused to open " + in_quotes(address, max_quoted_length, true) + ": " + *why);
    return;
  }
  std::string program = "xdg-open";
  std::string argument(address);
  char* argv[] = {program.data(), argument.data(), nullptr};
  pid_t pid = 0;
  const int error = ::posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ);
  if (error != 0) {
    if (report_) {
      report_("browser: could not start xdg-open to open " + in_quotes(address, max_quoted_length, true) + ": " +
              std::strerror(error));
    }
    return;
  }
  running_openers().push_back(pid);
}

}  // namespace boingy
