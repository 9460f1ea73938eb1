#include "platform/browser.h"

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

constexpr std::size_t max_address_length = 2048;
constexpr std::size_t max_quoted_length = 200;

bool starts_with_ignoring_case(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

// Legal in some addresses, but never in the address of a social-network page; refusing them keeps
// the address harmless even to an opener that hands it on to a shell.
bool is_shell_metacharacter(char c) {
  return std::string_view(";|&$`\\\"'<>()").find(c) != std::string_view::npos;
}

// Why `address` may not be handed to the browser, or nothing if it may.
std::optional<std::string> refusal(std::string_view address) {
  if (address.empty()) return "it is empty";
  if (address.size() > max_address_length) {
    return "it is longer than " + std::to_string(max_address_length) + " characters";
  }
  std::size_t host_start = 0;
  if (starts_with_ignoring_case(address, "http://")) {
    host_start = 7;
  } else if (starts_with_ignoring_case(address, "https://")) {
    host_start = 8;
  } else {
    return "only http and https addresses are opened";
  }
  for (char ch : address) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == ' ') return std::string("it contains a space");
    if (c < 0x20 || c == 0x7f) return std::string("it contains a control character");
    if (c > 0x7e) return std::string("it contains a character outside printable ASCII");
    if (is_shell_metacharacter(ch)) return "it contains '" + std::string(1, ch) + "'";
  }
  const std::string_view rest = address.substr(host_start);
  const std::string_view host = rest.substr(0, rest.find_first_of("/?#"));
  if (host.empty()) return "it names no host";
  if (host.front() == '-') return "its host starts with '-'";
  return std::nullopt;
}

std::string in_quotes(std::string_view text) {
  static constexpr char hex[] = "0123456789abcdef";
  std::string out = "\"";
  const std::string_view shown = text.substr(0, max_quoted_length);
  for (char ch : shown) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += ch;
    } else if (c < 0x20 || c >= 0x7f) {
      out += "\\x";
      out += hex[c >> 4];
      out += hex[c & 0xf];
    } else {
      out += ch;
    }
  }
  out += '"';
  if (shown.size() < text.size()) out += "...";
  return out;
}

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

bool is_web_address(std::string_view address) { return !refusal(address).has_value(); }

void SystemBrowser::open(std::string_view address) {
  reap_finished_openers();
  if (const std::optional<std::string> why = refusal(address)) {
    if (report_) report_("browser: refused to open " + in_quotes(address) + ": " + *why);
    return;
  }
  std::string program = "xdg-open";
  std::string argument(address);
  char* argv[] = {program.data(), argument.data(), nullptr};
  pid_t pid = 0;
  const int error = ::posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ);
  if (error != 0) {
    if (report_) {
      report_("browser: could not start xdg-open to open " + in_quotes(address) + ": " + std::strerror(error));
    }
    return;
  }
  running_openers().push_back(pid);
}

}  // namespace boingy
