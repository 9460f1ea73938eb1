// Plays the scenario tables in tests/scenarios through the real `boingy run` and compares what it
// prints. A table file:
//   {"scene": "../scenes/x.json",            scene for every case (relative to the table file)
//    "cases": [{"name": "...",
//               "script": [steps...],         or "script_raw": "text" for a broken script
//               "scene": "...",               or "scene_inline": {...} / "scene_raw": "text"
//               "settings_raw": "toml text",  optional
//               "expect": [{dump line}, ...], every dump line, in order, exactly
//               "exit": 0,                    expected exit code (default 0)
//               "stderr": ["substring", ...]  each must appear on stderr
//              }]}
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "boingy_process.h"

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

void PrintTo(const Case& c, std::ostream* os) { *os << c.id; }

std::vector<Case> load_cases() {
  std::vector<Case> cases;
  std::vector<fs::path> tables;
  for (const auto& entry : fs::directory_iterator(fs::path(BOINGY_TEST_DIR) / "scenarios")) {
    if (entry.path().extension() == ".json") tables.push_back(entry.path());
  }
  std::sort(tables.begin(), tables.end());
  for (const fs::path& table : tables) {
    json doc = json::parse(read_file(table));
    for (const json& c : doc.at("cases")) {
      std::string id = table.stem().string() + "__" + c.at("name").get<std::string>();
      for (char& ch : id) {
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      }
      cases.push_back({id, table, c, doc});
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
    EXPECT_EQ(lines[i], expected[i]) << "dump line " << i;
  }
  for (const json& s : c.spec.value("stderr", json::array())) {
    EXPECT_NE(o.err.find(s.get<std::string>()), std::string::npos) << "stderr lacks: " << s.get<std::string>();
  }
  fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Tables, Scenario, testing::ValuesIn(load_cases()),
                         [](const testing::TestParamInfo<Case>& row) { return row.param.id; });

}  // namespace
