#pragma once

#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace boingy {

// Reads and parses a JSON file a person wrote. Throws FileError naming the file, the line and
// column, and the reason for a file that cannot be read, is too large, or is not valid JSON
// (invalid UTF-8 included).
nlohmann::json read_json_file(const std::filesystem::path& path);

// The quick reader read_json_file tries first, alone (for tests and fuzzing): true with `out` set
// when it reads the whole of `text`, false where it leaves the text to the general reader. When it
// reads a text, the general reader gives the same values, of the same kinds, to the bit.
bool read_json_quickly(const std::string& text, nlohmann::json& out);

// "objects[2].children[0]": the place of a value inside a file, for error messages.
std::string json_index(const std::string& base, std::size_t index);
std::string json_key(const std::string& base, const std::string& key);

// A JSON value's kind as a person would name it ("a string", "an array", ...).
const char* json_kind(const nlohmann::json& value);

// A value as an error message shows it: a number, bool or null as written, a string quoted and
// cut short, an array or object only by its kind. Never the whole of a value a person wrote: it
// may be megabytes long or nested deeper than the stack can walk.
std::string json_brief(const nlohmann::json& value);

// Whether `name` is one of `names`.
bool is_one_of(std::string_view name, std::initializer_list<const char*> names);

}  // namespace boingy
