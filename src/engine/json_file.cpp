#include "engine/json_file.h"

#include <cstdio>
#include <memory>

#include "platform/file_error.h"

namespace boingy {

namespace {
constexpr std::uintmax_t kMaxFileSize = 64u << 20;

std::string line_and_column(const std::string& text, std::size_t byte) {
  std::size_t line = 1, column = 1;
  for (std::size_t i = 0; i < byte && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

// The reader's messages start with "[json.exception.parse_error.101] parse error at line 1,
// column 2: "; the place is given separately.
std::string parse_reason(std::string what) {
  if (!what.empty() && what.front() == '[') {
    const std::size_t end = what.find("] ");
    if (end != std::string::npos) what.erase(0, end + 2);
  }
  if (what.rfind("parse error", 0) == 0) {
    const std::size_t colon = what.find(": ");
    if (colon != std::string::npos) what.erase(0, colon + 2);
  }
  return what;
}
}  // namespace

nlohmann::json read_json_file(const std::filesystem::path& path) {
  const std::string file = path.string();
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) throw FileError(file, "file", "is a folder, not a file");
  const std::uintmax_t size = std::filesystem::file_size(path, ec);
  if (ec) throw FileError(file, "file", "cannot be read: " + ec.message());
  if (size > kMaxFileSize) throw FileError(file, "file", "is too large (" + std::to_string(size) + " bytes)");
  // Read in large blocks, the size measured first in one: a stream's buffer would read a scene of
  // half a megabyte 4 KB at a time, each a call into the browser's file system on the web.
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(std::fopen(file.c_str(), "rb"), &std::fclose);
  if (!in) throw FileError(file, "file", "cannot be opened for reading");
  std::string text;
  std::size_t block = static_cast<std::size_t>(size) + 1;  // one more: a file grown since shows it
  for (;;) {
    const std::size_t had = text.size();
    text.resize(had + block);
    const std::size_t got = std::fread(text.data() + had, 1, block, in.get());
    text.resize(had + got);
    if (got < block) break;
    if (text.size() > kMaxFileSize) throw FileError(file, "file", "is too large (more than " + std::to_string(kMaxFileSize) + " bytes)");
    block = 64u << 10;
  }
  if (std::ferror(in.get()) != 0) throw FileError(file, "file", "cannot be read");
  // The JSON reader stops at a NUL byte as if the file ended there.
  if (const std::size_t nul = text.find('\0'); nul != std::string::npos) {
    throw FileError(file, line_and_column(text, nul), "not valid JSON: a NUL byte");
  }
  try {
    return nlohmann::json::parse(text);
  } catch (const nlohmann::json::parse_error& e) {
    throw FileError(file, line_and_column(text, e.byte == 0 ? 0 : e.byte - 1), "not valid JSON: " + parse_reason(e.what()));
  } catch (const nlohmann::json::exception& e) {
    // A number beyond a double's range, for one.
    throw FileError(file, "file", "not valid JSON: " + parse_reason(e.what()));
  }
}

std::string json_index(const std::string& base, std::size_t index) {
  return base + "[" + std::to_string(index) + "]";
}

std::string json_key(const std::string& base, const std::string& key) {
  return base.empty() ? key : base + "." + key;
}

std::string json_brief(const nlohmann::json& value) {
  constexpr std::size_t kShown = 60;
  if (value.is_array()) return "an array of " + std::to_string(value.size());
  if (value.is_object()) return "an object";
  if (value.is_string()) {
    const std::string& s = value.get_ref<const std::string&>();
    if (s.size() <= kShown) return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return nlohmann::json(s.substr(0, kShown)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "...";
  }
  return value.dump();
}

bool is_one_of(std::string_view name, std::initializer_list<const char*> names) {
  for (const char* n : names) {
    if (name == n) return true;
  }
  return false;
}

const char* json_kind(const nlohmann::json& value) {
  switch (value.type()) {
    case nlohmann::json::value_t::null: return "null";
    case nlohmann::json::value_t::object: return "an object";
    case nlohmann::json::value_t::array: return "an array";
    case nlohmann::json::value_t::string: return "a string";
    case nlohmann::json::value_t::boolean: return "a bool";
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned: return "an integer";
    case nlohmann::json::value_t::number_float: return "a number";
    default: return "a value of another kind";
  }
}

}  // namespace boingy
