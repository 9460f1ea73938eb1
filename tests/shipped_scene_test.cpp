// The scene the game ships: every field wired, the file what its generator writes, and the demo
// script playing through it: a run that climbs to floor 2, a skin bought and worn.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "boingy_process.h"
#include "json_match.h"

namespace {

namespace fs = std::filesystem;
using namespace boingy::testing_support;

const fs::path kSource = BOINGY_SOURCE_DIR;
const fs::path kScene = kSource / "assets/scenes/main.json";

TEST(ShippedScene, ChecksWithoutAWarning) {
  const fs::path dir = make_temp_dir("boingy-shipped");
  const Outcome o = run_boingy({"check", kScene.string()}, dir);
  EXPECT_EQ(o.exit_code, 0) << o.err;
  EXPECT_EQ(o.out, "") << "every object field of the shipped scene is filled";
  fs::remove_all(dir);
}

TEST(ShippedScene, IsWhatItsGeneratorWrites) {
  const std::string command = "python3 '" + (kSource / "scripts/make-scene").string() + "' --check";
  EXPECT_EQ(std::system(command.c_str()), 0) << "run scripts/make-scene after changing it";
}

// The climbing model finishes each floor of both courses at the levels that open it, and not at
// the levels a player holds before he buys the last of them: every purchase opens a floor.
TEST(ShippedScene, EachLevelBoughtOpensAFloor) {
  const std::string command = "python3 '" + (kSource / "scripts/plan-climb").string() + "' --levels";
  EXPECT_EQ(std::system(command.c_str()), 0) << "the levels table of scripts/make-scene and its courses disagree";
}

// A button leaves out an operation whose object is not shown, so every operation the shipped
// buttons call must sit on an object that is shown whenever they can be pressed: a top-level object
// shown from the start, which no component can hide, since none holds it in a field, except those
// that only resize, follow, drive or watch the hero, or name an object to send a message to (a
// patrol reads where the hero is).
TEST(ShippedScene, EveryButtonCallsOperationsOfObjectsThatAreAlwaysShown) {
  const nlohmann::json scene = nlohmann::json::parse(read_file(kScene));
  std::map<std::string, bool> top_level_shown;
  for (const auto& o : scene.at("objects"))
    top_level_shown[o.value("id", o.at("name").get<std::string>())] = o.value("shown", true);
  std::set<std::string> called;
  std::multimap<std::string, std::string> held_by;  // object -> field that holds it
  const std::function<void(const nlohmann::json&)> walk = [&](const nlohmann::json& o) {
    if (const auto b = o.find("button"); b != o.end()) {
      const nlohmann::json bindings = b->is_array() ? *b : nlohmann::json::array({*b});
      for (const auto& binding : bindings) {
        const std::string text = binding.get<std::string>();
        called.insert(text.substr(0, text.find('.')));
      }
    }
    const nlohmann::json components = o.value("components", nlohmann::json::array());
    for (const auto& c : components) {
      const nlohmann::json fields = c.value("fields", nlohmann::json::object());
      for (const auto& [field, value] : fields.items()) {
        if (value.is_string()) held_by.emplace(value.get<std::string>(), field);
      }
    }
    const nlohmann::json children = o.value("children", nlohmann::json::array());
    for (const auto& child : children) walk(child);
  };
  for (const auto& o : scene.at("objects")) walk(o);
  ASSERT_FALSE(called.empty());
  const std::set<std::string> harmless = {"BoingyMAIN", "target", "rb", "Hero", "Resumer", "hero"};
  for (const std::string& ref : called) {
    EXPECT_TRUE(top_level_shown.count(ref) == 1 && top_level_shown[ref]) << ref << " is not a shown top-level object";
    for (auto [it, end] = held_by.equal_range(ref); it != end; ++it) {
      EXPECT_EQ(harmless.count(it->second), 1u) << ref << " is held by the field " << it->second;
    }
  }
}

// On a phone held across (844x390 CSS pixels) the screen's 720 logical pixels are 390 CSS pixels:
// a button of the shop's and the wardrobe's pages, and of the HUD, is at least 82 logical pixels
// (44 CSS pixels) each way, and no text there is under 21 (11 CSS pixels). The phone's browser test
// measures the same where they are drawn.
TEST(ShippedScene, TheShopsAndTheWardrobesButtonsAreAFingersSize) {
  const nlohmann::json scene = nlohmann::json::parse(read_file(kScene));
  const std::set<std::string> roots = {"Hud", "ShopPage", "OffersPage", "SizePage", "WardrobePage"};
  int buttons = 0;
  const std::function<void(const nlohmann::json&, bool)> walk = [&](const nlohmann::json& o, bool inside) {
    inside = inside || roots.count(o.at("name").get<std::string>()) == 1;
    const nlohmann::json look = o.value("look", nlohmann::json::object());
    if (inside && o.contains("button") && look.contains("size")) {
      ++buttons;
      EXPECT_GE(std::min(look["size"][0].get<double>(), look["size"][1].get<double>()), 82) << o.at("name");
    }
    const bool text = o.contains("text") && !o["text"].value("value", std::string()).empty();
    if (inside && text) {
      EXPECT_GE(look.value("text_size", 32.0), 21) << o.at("name") << " \"" << o["text"]["value"] << "\"";
    }
    for (const auto& child : o.value("children", nlohmann::json::array())) walk(child, inside);
  };
  for (const auto& o : scene.at("objects")) walk(o, false);
  EXPECT_GT(buttons, 90) << "the walk found the pages";
}

TEST(ShippedScene, DemoPlaysThroughAndWritesItsScreenshots) {
  const fs::path dir = make_temp_dir("boingy-demo");
  fs::create_directories(dir / "docs/screenshots");
  const Outcome o =
      run_boingy({"run", "--scene", kScene.string(), "--script", (kSource / "assets/scripts/demo.json").string()}, dir, dir);
  EXPECT_EQ(o.exit_code, 0) << o.err;
  // Each dump line as expected; where the hero rests at the normal start (against Block, on
  // NormalFloor1) his position is expected from the layout, within the skins Box2D keeps between
  // two boxes (json_match.h).
  std::istringstream printed(o.out), expected(read_file(fs::path(BOINGY_TEST_DIR) / "shipped_demo.expected"));
  std::string got, want;
  for (int line = 0; std::getline(expected, want); ++line) {
    ASSERT_TRUE(std::getline(printed, got)) << "the demo printed only " << line << " lines:\n" << o.out;
    const nlohmann::json line_json = nlohmann::json::parse(got, nullptr, false);
    ASSERT_FALSE(line_json.is_discarded()) << "not JSON: " << got;
    EXPECT_EQ(json_mismatch(line_json, nlohmann::json::parse(want)), std::nullopt) << "dump line " << line;
  }
  EXPECT_FALSE(std::getline(printed, got)) << "the demo printed more lines than expected: " << got;
  if (o.err.find("no renderer") == std::string::npos) {
    for (const char* shot : {"title", "run", "floor", "shop", "wardrobe"}) {
      const fs::path png = dir / "docs/screenshots" / (std::string(shot) + ".png");
      EXPECT_EQ(read_file(png).substr(0, 4), "\x89PNG") << png;
    }
  }
  fs::remove_all(dir);
}

}  // namespace
