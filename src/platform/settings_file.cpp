#include "platform/settings_file.h"

#include "platform/quoted.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include <toml++/toml.h>

#include "platform/browser.h"
#include "platform/file_error.h"
#include "scene/text_label.h"

namespace boingy {

namespace {

constexpr std::size_t max_file_size = 1024 * 1024;
// An address in a message is cut here: the reason says where in it the fault lies.
constexpr std::size_t max_quoted_address = 200;

// A problem plus where it sits in the file, so that several are reported in reading order.
struct Found {
  toml::source_index line = 0;
  toml::source_index column = 0;
  Problem problem;
};

class Problems {
 public:
  void add(const toml::source_region& where, std::string place, std::string reason) {
    found_.push_back({where.begin.line, where.begin.column, {std::move(place), std::move(reason)}});
  }

  std::vector<Problem> in_reading_order() && {
    std::stable_sort(found_.begin(), found_.end(),
                     [](const Found& a, const Found& b) { return std::tie(a.line, a.column) < std::tie(b.line, b.column); });
    std::vector<Problem> out;
    out.reserve(found_.size());
    for (Found& f : found_) out.push_back(std::move(f.problem));
    return out;
  }

  bool empty() const { return found_.empty(); }

 private:
  std::vector<Found> found_;
};

bool is_bare_key(std::string_view key) {
  return !key.empty() && std::all_of(key.begin(), key.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
  });
}

std::string key_place(std::string_view key) {
  return is_bare_key(key) ? std::string(key) : in_quotes(key);
}

// C0 controls, DEL and the C1 controls U+0080 to U+009F (UTF-8 0xc2 0x80 to 0xc2 0x9f): the
// characters an input field never takes.
bool has_control_character(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 || c == 0x7f) return true;
    if (c == 0xc2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) < 0xa0) return true;
  }
  return false;
}

// Characters, not bytes: the text is valid UTF-8 (the TOML reader refuses anything else).
std::size_t character_count(std::string_view text) {
  return static_cast<std::size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xc0) != 0x80; }));
}

std::string read_file(const std::filesystem::path& path) {
  const std::string file = path.string();
  auto unreadable = [&](int error) { return FileError(file, "file", std::string("cannot be read: ") + std::strerror(error)); };
  // O_NONBLOCK so that a FIFO given by mistake is refused below instead of hanging the game.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) throw unreadable(errno);
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};

  struct stat info {};
  if (::fstat(fd, &info) != 0) throw unreadable(errno);
  if (!S_ISREG(info.st_mode)) throw FileError(file, "file", "cannot be read: not a regular file");

  std::string text;
  char buffer[64 * 1024];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw unreadable(errno);
    }
    if (n == 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
    if (text.size() > max_file_size) {
      throw FileError(file, "file", "file too large; settings files are at most 1 MiB");
    }
  }
  return text;
}

// The TOML reader recurses once per part of a dotted key and per level of nested arrays and inline
// tables; a hand-edited settings file needs a handful, so anything deeper is refused before it runs.
constexpr int max_nesting = 32;

std::optional<Problem> too_deep(const std::string& text) {
  int line = 1, depth = 0, dots = 0;
  char quote = 0;  // the quote of the string being read, if any (close enough for multi-line ones)
  bool comment = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\n') {
      ++line;
      dots = 0;
      comment = false;
      continue;
    }
    if (comment) continue;
    if (quote != 0) {
      if (c == '\\' && quote == '"') ++i;
      else if (c == quote) quote = 0;
      continue;
    }
    if (c == '"' || c == '\'') quote = c;
    else if (c == '#') comment = true;
    else if (c == '[' || c == '{') ++depth;
    else if (c == ']' || c == '}') --depth;
    else if (c == '.') ++dots;
    if (depth > max_nesting || dots > max_nesting) {
      return Problem{"line " + std::to_string(line), "nested more than " + std::to_string(max_nesting) + " levels deep"};
    }
  }
  return std::nullopt;
}

toml::table parse(const std::string& file, const std::string& text) {
  if (auto problem = too_deep(text)) throw FileError(file, problem->place, problem->reason);
  auto syntax_error = [&](const toml::parse_error& error) {
    const toml::source_position& at = error.source().begin;
    return FileError(file, "line " + std::to_string(at.line) + ", column " + std::to_string(at.column),
                     std::string(error.description()));
  };
#if TOML_EXCEPTIONS
  try {
    return toml::parse(text, file);
  } catch (const toml::parse_error& error) {
    throw syntax_error(error);
  }
#else
  toml::parse_result result = toml::parse(text, file);
  if (!result) throw syntax_error(result.error());
  return std::move(result).table();
#endif
}

void read_promo_codes(const toml::node& node, Settings& settings, Problems& problems) {
  static constexpr std::string_view expected = "expected an array of five strings";
  const toml::array* array = node.as_array();
  if (array == nullptr) {
    problems.add(node.source(), "promo_codes", std::string(expected));
    return;
  }
  const std::size_t count = array->size();
  if (count != settings.promo_codes.size()) {
    problems.add(node.source(), "promo_codes",
                 std::string(expected) + "; found " + std::to_string(count) + (count == 1 ? " element" : " elements"));
  }
  // Each code pays once for its own entry: codes that are the same would pay one entry once for
  // each of them.
  std::vector<std::pair<std::size_t, std::string_view>> taken;
  for (std::size_t i = 0; i < count; ++i) {
    const toml::node& element = (*array)[i];
    const std::string place = "promo_codes[" + std::to_string(i) + "]";
    const toml::value<std::string>* code = element.as_string();
    if (code == nullptr) {
      problems.add(element.source(), place, "expected a string");
    } else if (code->get().empty()) {
      problems.add(element.source(), place, "a promo code cannot be empty");
    } else if (has_control_character(code->get())) {
      // Nobody can type these into the code field, so the code could never be entered.
      problems.add(element.source(), place, "a promo code cannot contain control characters");
    } else if (const std::size_t length = character_count(code->get()); length > kMaxInputCharacters) {
      problems.add(element.source(), place,
                   "a promo code is at most " + std::to_string(kMaxInputCharacters) +
                       " characters, as many as the code field takes; this one has " + std::to_string(length));
    } else if (const auto same = std::find_if(taken.begin(), taken.end(), [&](const auto& t) { return t.second == code->get(); });
               same != taken.end()) {
      problems.add(element.source(), place,
                   "the same code as promo_codes[" + std::to_string(same->first) +
                       "]; each code pays once, so the five codes must differ");
    } else {
      taken.emplace_back(i, code->get());
      if (i < settings.promo_codes.size()) settings.promo_codes[i] = code->get();
    }
  }
}

void read_social_url(const toml::node& node, Settings& settings, Problems& problems) {
  const toml::value<std::string>* url = node.as_string();
  if (url == nullptr) {
    problems.add(node.source(), "social_url", "expected a string");
    return;
  }
  const std::string& address = url->get();
  // An empty address states the default, "no social-network page", explicitly.
  if (const std::optional<std::string> why = web_address_refusal(address); !address.empty() && why) {
    problems.add(node.source(), "social_url", in_quotes(address, max_quoted_address) + " is not a web address: " + *why);
    return;
  }
  settings.social_url = address;
}

}  // namespace

Settings load_settings(const std::filesystem::path& path) {
  const std::string file = path.string();
  const toml::table table = parse(file, read_file(path));

  Settings settings;
  Problems problems;
  for (const auto& [key, node] : table) {
    if (key.str() == "promo_codes") {
      read_promo_codes(node, settings, problems);
    } else if (key.str() == "social_url") {
      read_social_url(node, settings, problems);
    } else if (key.str() == "sound") {
      if (const toml::value<bool>* sound = node.as_boolean()) settings.sound = sound->get();
      else problems.add(node.source(), "sound", "expected true or false");
    } else if (key.str() == "reduced_motion") {
      if (const toml::value<bool>* reduced = node.as_boolean()) settings.reduced_motion = reduced->get();
      else problems.add(node.source(), "reduced_motion", "expected true or false");
    } else {
      problems.add(key.source(), key_place(key.str()),
                   "unknown key; known keys are promo_codes, social_url, sound, reduced_motion");
    }
  }
  if (!problems.empty()) throw FileError(file, std::move(problems).in_reading_order());
  return settings;
}

}  // namespace boingy
