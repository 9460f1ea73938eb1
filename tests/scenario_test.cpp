// Plays the scenario tables in tests/scenarios through the real `boingy run` and compares what it
// prints. A table file:
//   {"scene": "../scenes/x.json",            scene for every case (relative to the table file)
//    "cases": [{"name": "...",
//               "script": [steps...],         or "script_raw": "text" for a broken script
//               "scene": "...",               or "scene_inline": {...} / "scene_raw": "text"
//               "settings_raw": "toml text",  optional
//               "expect": [{dump line}, ...], every dump line, in order; a value may be
//                                             {"near": N or [N, ...], "within": T} (json_match.h)
//               "exit": 0,                    expected exit code (default 0)
//               "stderr": ["substring", ...]  each must appear on stderr
//               "note": "..."                 why an expected value is what it is (not read)
//              },
//              {"template": {a case, with placeholders},
//               "rows": [{"placeholder": value, ...}, ...]}   one case per row
//             ]}
// In a template "${price}" in a string or an object key becomes the text of the row's value (a
// string as it is, anything else as JSON), and {"$value": "price"} the value itself, whatever its
// kind. Every placeholder must have a value in every row, and every value of a row must be used.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "boingy_process.h"
#include "json_match.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using namespace boingy::testing_support;

struct Case {
  std::string id;
  fs::path table;
  json spec;
  json defaults;
};

void PrintTo(const Case& c, std::ostream* os) {
  *os << c.id;
}

// A table that cannot be read stops the listing of the tests, and so the build, saying why.
[[noreturn]] void bad_table(const fs::path& table, const std::string& place, const std::string& reason) {
  throw std::runtime_error(table.string() + ": " + place + ": " + reason);
}

// Fills the ${placeholders} of one template with one row's values, noting each one used.
class Filler {
 public:
  Filler(const json& row, const fs::path& table, std::string place) : row_(row), table_(table), place_(std::move(place)) {}

  json fill(const json& t) {
    if (t.is_string()) return fill_text(t.get_ref<const std::string&>());
    if (t.is_object() && t.size() == 1 && t.contains("$value")) {
      if (!t["$value"].is_string()) bad_table(table_, place_, "\"$value\" names a placeholder");
      return value(t["$value"].get<std::string>());
    }
    if (t.is_array()) {
      json out = json::array();
      for (const json& e : t) out.push_back(fill(e));
      return out;
    }
    if (t.is_object()) {
      json out = json::object();
      for (const auto& [key, v] : t.items()) out[fill_text(key)] = fill(v);
      return out;
    }
    return t;
  }

  void check_all_used() const {
    for (const auto& [key, v] : row_.items()) {
      if (used_.count(key) == 0) bad_table(table_, place_, "the value of \"" + key + "\" is used nowhere in the template");
    }
  }

 private:
  const json& value(const std::string& name) {
    if (!row_.contains(name)) bad_table(table_, place_, "no value for ${" + name + "}");
    used_.insert(name);
    return row_[name];
  }

  std::string fill_text(const std::string& text) {
    std::string out;
    std::size_t at = 0;
    while (true) {
      const std::size_t open = text.find("${", at);
      if (open == std::string::npos) return out + text.substr(at);
      const std::size_t close = text.find('}', open);
      if (close == std::string::npos) bad_table(table_, place_, "an unclosed placeholder in \"" + text + "\"");
      const json& v = value(text.substr(open + 2, close - open - 2));
      out += text.substr(at, open - at) + (v.is_string() ? v.get<std::string>() : v.dump());
      at = close + 1;
    }
  }

  const json& row_;
  const fs::path& table_;
  std::string place_;
  std::set<std::string> used_;
};

// The cases of one table entry: itself, or one per row of a template.
std::vector<json> expand(const json& entry, const fs::path& table, std::size_t index) {
  const std::string place = "cases[" + std::to_string(index) + "]";
  if (!entry.contains("template")) return {entry};
  for (const auto& [key, v] : entry.items()) {
    if (key != "template" && key != "rows") bad_table(table, place, "a template entry holds only \"template\" and \"rows\"");
  }
  const json& rows = entry.value("rows", json());
  if (!entry["template"].is_object() || !rows.is_array() || rows.empty()) {
    bad_table(table, place, "expected a \"template\" object and a non-empty array of \"rows\"");
  }
  std::vector<json> cases;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const std::string row_place = place + ".rows[" + std::to_string(r) + "]";
    if (!rows[r].is_object()) bad_table(table, row_place, "a row is an object of placeholder values");
    Filler filler(rows[r], table, row_place);
    cases.push_back(filler.fill(entry["template"]));
    filler.check_all_used();
  }
  return cases;
}

constexpr const char* kCaseKeys[] = {"name",         "script", "script_raw", "scene",  "scene_inline", "scene_raw",
                                     "settings_raw", "expect", "exit",       "stderr", "note"};

// A misspelt key would leave its expectation unchecked and the case passing.
void check_keys(const json& c, const fs::path& table, const std::string& place) {
  for (const auto& [key, value] : c.items()) {
    if (std::find_if(std::begin(kCaseKeys), std::end(kCaseKeys), [&k = key](const char* known) { return k == known; }) ==
        std::end(kCaseKeys)) {
      bad_table(table, place, "unknown key \"" + key + "\"");
    }
  }
}

fs::path tables_dir() {
  return fs::path(BOINGY_TEST_DIR) / "scenarios";
}

std::vector<Case> load_cases() {
  std::vector<Case> cases;
  std::vector<fs::path> tables;
  for (const auto& entry : fs::directory_iterator(tables_dir())) {
    if (entry.path().extension() == ".json") tables.push_back(entry.path());
  }
  std::sort(tables.begin(), tables.end());
  std::map<std::string, std::string> names;  // id -> the case's name, to catch two cases of one id
  for (const fs::path& table : tables) {
    const json doc = json::parse(read_file(table));
    for (const auto& [key, value] : doc.items()) {
      if (key != "scene" && key != "cases") bad_table(table, "top level", "unknown key \"" + key + "\"");
    }
    const json& entries = doc.at("cases");
    for (std::size_t n = 0; n < entries.size(); ++n) {
      for (const json& c : expand(entries[n], table, n)) {
        if (!c.contains("name") || !c["name"].is_string())
          bad_table(table, "cases[" + std::to_string(n) + "]", "a case needs a name");
        const std::string name = c["name"].get<std::string>();
        check_keys(c, table, "\"" + name + "\"");
        std::string id = table.stem().string() + "__" + name;
        for (char& ch : id) {
          if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        }
        if (const auto [at, fresh] = names.emplace(id, name); !fresh) {
          bad_table(table, "\"" + name + "\"", "its test name " + id + " is also that of \"" + at->second + "\"");
        }
        cases.push_back({id, table, c, doc});
      }
    }
  }
  return cases;
}

class Scenario : public testing::TestWithParam<Case> {};

TEST_P(Scenario, PlaysAsExpected) {
  const Case& c = GetParam();
  const fs::path dir = make_temp_dir("boingy-scenario");
  ASSERT_FALSE(dir.empty());
  const fs::path base = c.table.parent_path();

  fs::path scene;
  if (c.spec.contains("scene_inline")) {
    scene = dir / "scene.json";
    write_file(scene, c.spec["scene_inline"].dump(2));
  } else if (c.spec.contains("scene_raw")) {
    scene = dir / "scene.json";
    write_file(scene, c.spec["scene_raw"].get<std::string>());
  } else {
    scene = base / (c.spec.contains("scene") ? c.spec["scene"] : c.defaults.at("scene")).get<std::string>();
  }
  const fs::path script = dir / "script.json";
  write_file(script, c.spec.contains("script_raw") ? c.spec["script_raw"].get<std::string>()
                                                   : c.spec.value("script", json::array()).dump(2));
  std::vector<std::string> args{"run", "--scene", scene.string(), "--script", script.string()};
  if (c.spec.contains("settings_raw")) {
    write_file(dir / "settings.toml", c.spec["settings_raw"].get<std::string>());
    args.insert(args.end(), {"--settings", (dir / "settings.toml").string()});
  }

  const Outcome o = run_boingy(args, dir);
  SCOPED_TRACE("stderr:\n" + o.err);
  EXPECT_EQ(o.exit_code, c.spec.value("exit", 0));

  std::vector<json> lines;
  std::istringstream out(o.out);
  for (std::string line; std::getline(out, line);) {
    json parsed = json::parse(line, nullptr, false);
    EXPECT_FALSE(parsed.is_discarded()) << "stdout line is not JSON: " << line;
    lines.push_back(parsed);
  }
  const json expected = c.spec.value("expect", json::array());
  ASSERT_EQ(lines.size(), expected.size()) << "stdout:\n" << o.out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(json_mismatch(lines[i], expected[i]), std::nullopt) << "dump line " << i;
  }
  for (const json& s : c.spec.value("stderr", json::array())) {
    EXPECT_NE(o.err.find(s.get<std::string>()), std::string::npos) << "stderr lacks: " << s.get<std::string>();
  }
  fs::remove_all(dir);
}

// The table forms themselves: a matcher that let everything through would pass every case.
TEST(TableForms, ATolerancePassesWithinItAndFailsBeyond) {
  const json near = json::parse(R"({"near": [-22.05, -1.213, 0], "within": 0.02})");
  EXPECT_EQ(json_mismatch(json::parse("[-22.064997, -1.1980003, 0]"), near), std::nullopt);
  EXPECT_NE(json_mismatch(json::parse("[-22.08, -1.213, 0]"), near), std::nullopt);
  EXPECT_NE(json_mismatch(json::parse("[-22.05, -1.213]"), near), std::nullopt);
  EXPECT_NE(json_mismatch(json::parse("null"), near), std::nullopt);
  EXPECT_NE(json_mismatch(json::parse(R"({"a": 1, "b": 2})"), json::parse(R"({"a": 1})")), std::nullopt);
  EXPECT_NE(json_mismatch(json::parse(R"({"a": 1})"), json::parse(R"({"a": 1, "b": 2})")), std::nullopt);
  EXPECT_EQ(json_mismatch(json::parse(R"({"p": [1.0, 2], "s": "x"})"), json::parse(R"({"p": [1, 2], "s": "x"})")), std::nullopt);
}

TEST(TableForms, ATemplateMakesOneCasePerRowAndRefusesAMissingOrUnusedValue) {
  const json entry =
      json::parse(R"({"template": {"name": "${op} at ${price}", "script": [{"prefs": {"Coins": {"$value": "price"}}}],
                                                  "expect": [{"prefs.${key}": {"$value": "price"}}]},
                                     "rows": [{"op": "Day7", "price": 1000, "key": "silverBoingy"},
                                              {"op": "Day8", "price": 100, "key": "UnknownBoingy"}]})");
  const std::vector<json> cases = expand(entry, "t.json", 0);
  ASSERT_EQ(cases.size(), 2u);
  EXPECT_EQ(cases[1], json::parse(R"({"name": "Day8 at 100", "script": [{"prefs": {"Coins": 100}}],
                                      "expect": [{"prefs.UnknownBoingy": 100}]})"));
  json missing = entry;
  missing["rows"][1].erase("key");
  EXPECT_THROW(expand(missing, "t.json", 0), std::runtime_error);
  json unused = entry;
  unused["rows"][0]["colour"] = "red";
  EXPECT_THROW(expand(unused, "t.json", 0), std::runtime_error);
}

INSTANTIATE_TEST_SUITE_P(Tables, Scenario, testing::ValuesIn(load_cases()),
                         [](const testing::TestParamInfo<Case>& row) { return row.param.id; });

}  // namespace
