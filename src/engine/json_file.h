#pragma once

#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

namespace boingy {

// Reads and parses a JSON file a person wrote. Throws FileError naming the file, the line and
// column, and the reason for a file that cannot be read, is too large, or is not valid JSON
// (invalid UTF-8 included).
nlohmann::json read_json_file(const std::filesystem::path& path);

// "objects[2].children[0]": the place of a value inside a file, for error messages.
std::string json_index(const std::string& base, std::size_t index);
std::string json_key(const std::string& base, const std::string& key);

// A JSON value's kind as a person would name it ("a string", "an array", ...).
const char* json_kind(const nlohmann::json& value);

}  // namespace boingy
