// The command line as a person meets it: check, usage errors, a store kept between runs.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "boingy_process.h"

namespace {

namespace fs = std::filesystem;
using namespace boingy::testing_support;

class Cli : public testing::Test {
 protected:
  void SetUp() override { dir_ = make_temp_dir("boingy-cli"); }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path file(const std::string& name, const std::string& text) {
    write_file(dir_ / name, text);
    return dir_ / name;
  }
  Outcome boingy(const std::vector<std::string>& args) { return run_boingy(args, dir_); }
  fs::path dir_;
};

TEST_F(Cli, CheckWarnsOncePerEmptyObjectFieldAndAcceptsTheScene) {
  const fs::path scene = file("s.json", R"({"objects": [
    {"name": "MainCamera", "components": [{"type": "CurrencySystem", "fields": {"Pop": "Label"}}]},
    {"name": "Label", "text": {"value": ""}}]})");
  const Outcome o = boingy({"check", scene.string()});
  EXPECT_EQ(o.exit_code, 0) << o.err;
  EXPECT_NE(o.out.find("warning: " + scene.string() + ": objects[0].components[0].fields.AllC: the field \"AllC\" of "
                       "CurrencySystem on \"MainCamera\" is empty"),
            std::string::npos)
      << o.out;
  EXPECT_EQ(o.out.find("fields.Pop"), std::string::npos) << o.out;
}

TEST_F(Cli, CheckRejectsABadSceneWithEveryProblem) {
  const fs::path scene = file("bad.json", R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}, {"name": 3}]})");
  const Outcome o = boingy({"check", scene.string()});
  EXPECT_EQ(o.exit_code, 2);
  EXPECT_NE(o.err.find(scene.string() + ": objects[0].components[0].type: unknown component \"Nope\""), std::string::npos) << o.err;
  EXPECT_NE(o.err.find(scene.string() + ": objects[1].name: expected a string, found an integer"), std::string::npos) << o.err;
}

TEST_F(Cli, FilesThatAreNotTextOrNotThereAreReportedNotCrashedOn) {
  const fs::path utf8 = file("utf8.json", std::string("{\"objects\": [{\"name\": \"A\xff\xfe\"}]}"));
  const fs::path nul = file("nul.json", std::string("{\"objects\": [\0]}", 16));
  for (const fs::path& scene : {utf8, nul, dir_ / "missing.json", dir_}) {
    const Outcome o = boingy({"check", scene.string()});
    EXPECT_EQ(o.exit_code, 2) << scene;
    EXPECT_NE(o.err.find(scene.string() + ": "), std::string::npos) << o.err;
  }
}

TEST_F(Cli, UsageErrorsExitTwoWithTheUsage) {
  for (const auto& args : std::vector<std::vector<std::string>>{
           {}, {"fly"}, {"check"}, {"run", "--scene", "x.json"}, {"run", "--scene"}, {"run", "--colour", "red"},
           {"play", "--frames", "0"}, {"play", "--frames", "-1"}, {"play", "--frames", "two"}, {"play", "--frames", ""},
           {"play", "--frames", "99999999999"}, {"run", "--frames", "1"}}) {
    const Outcome o = boingy(args);
    EXPECT_EQ(o.exit_code, 2);
    EXPECT_NE(o.err.find("usage:"), std::string::npos) << o.err;
  }
}

TEST_F(Cli, AStoreGivenWithStoreKeepsProgressBetweenRuns) {
  const fs::path scene = fs::path(BOINGY_SOURCE_DIR) / "tests/scenes/keeper.json";
  const fs::path store = dir_ / "data" / "progress.db";
  const fs::path earn = file("earn.json", R"([{"frames": 1}, {"send": "MainCamera", "message": "Floor9Coins"},
                                             {"send": "MainCamera", "message": "SavePlayer"}])");
  const fs::path look = file("look.json", R"([{"frames": 1}, {"dump": ["@CurrencySystem.coins"]}])");
  ASSERT_EQ(boingy({"run", "--scene", scene.string(), "--script", earn.string(), "--store", store.string()}).exit_code, 0);
  const Outcome o = boingy({"run", "--scene", scene.string(), "--script", look.string(), "--store", store.string()});
  EXPECT_EQ(o.exit_code, 0) << o.err;
  EXPECT_EQ(o.out, "{\"@CurrencySystem.coins\":15}\n");
  EXPECT_TRUE(fs::exists(store.string() + ".bak"));
}

}  // namespace
