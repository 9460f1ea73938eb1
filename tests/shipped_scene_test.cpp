// The scene the game ships: every field wired, the file what its generator writes, and the demo
// script playing through it: a run that climbs to floor 2, a skin bought and worn.
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "boingy_process.h"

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

TEST(ShippedScene, DemoPlaysThroughAndWritesItsScreenshots) {
  const fs::path dir = make_temp_dir("boingy-demo");
  fs::create_directories(dir / "docs/screenshots");
  const Outcome o =
      run_boingy({"run", "--scene", kScene.string(), "--script", (kSource / "assets/scripts/demo.json").string()},
                 dir, dir);
  EXPECT_EQ(o.exit_code, 0) << o.err;
  EXPECT_EQ(o.out, read_file(fs::path(BOINGY_TEST_DIR) / "shipped_demo.expected"));
  if (o.err.find("no renderer") == std::string::npos) {
    for (const char* shot : {"title", "run", "floor", "shop", "wardrobe"}) {
      const fs::path png = dir / "docs/screenshots" / (std::string(shot) + ".png");
      EXPECT_EQ(read_file(png).substr(0, 4), "\x89PNG") << png;
    }
  }
  fs::remove_all(dir);
}

}  // namespace
