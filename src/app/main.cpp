// boingy [play] | run | check | --help | --version: the game's command line.
#include <cstring>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "app/game_components.h"
#include "boingy_version.h"
#include "engine/memory_store.h"
#include "engine/scenario.h"
#include "engine/scene_loader.h"
#include "platform/calendar.h"
#if BOINGY_HAS_FRONTEND
#include "frontend/play.h"
#include "frontend/screenshot.h"
#include "frontend/sprites/sprites.h"
#endif

// The browser's page only ever plays (its arguments are its own): the headless commands, and with
// them the scenario runner and its screenshots, stay out of the page's code.
#if defined(__EMSCRIPTEN__)
#define BOINGY_HEADLESS_COMMANDS 0
#else
// Set to 1, this compiles in check() and the run and check branches of main; set to 0, those two
// words fall through to the unknown-command error.
#define BOINGY_HEADLESS_COMMANDS 1
#endif

namespace {

using namespace boingy;

// Shared by usage(), which sends it to stderr after the problem, and by --help, which prints it to
// stdout ahead of kHelp.
constexpr const char* kUsage =
    "usage:\n"
    "  boingy [play] [--scene FILE] [--store FILE] [--settings FILE] [--frames N]\n"
    "  boingy run    --scene FILE --script FILE [--store FILE] [--settings FILE]\n"
    "  boingy check  FILE\n"
    "  boingy --help | --version\n";

constexpr const char* kHelp =
    "Boingy: a small 2D runner. Hold the mouse button, a finger, Space or a pad's A to jump; climb\n"
    "nine floors, collect coins and spend them in the shop.\n"
    "\n"
    "commands:\n"
    "  play     the game in a window (the command when none is given); without --scene it plays\n"
    "           the installed scene (share/boingy beside the executable's folder), else\n"
    "           assets/scenes/main.json in the current folder\n"
    "  run      a scenario script, headless (no display needed)\n"
    "  check    validate a scene file\n"
    "\n"
    "options:\n"
    "  --scene FILE     the scene to play\n"
    "  --script FILE    the script that run plays\n"
    "  --store FILE     the progress store (default: $XDG_DATA_HOME/boingy/progress.db)\n"
    "  --settings FILE  a settings file (promo codes, the social page, sound)\n"
    "  --frames N       quit after N frames\n"
    "  -h, --help       this help\n"
    "  --version        the version and the commit it was built from\n"
    "\n"
    "exit status: 0 done; 1 no display, or the store cannot be opened or saved; 2 a usage error or a\n"
    "file that is not valid\n";

#if !BOINGY_HAS_FRONTEND
constexpr const char* kDefaultScene = "assets/scenes/main.json";
#endif

// Returns the exit status for a usage error, so a caller can report and leave main in one
// statement.
int usage(const std::string& problem) {
  std::cerr << "boingy: " << problem << "\n" << kUsage;
  return 2;
}

// Reads "--name value" pairs; returns the problem, if any.
std::optional<std::string> read_options(const std::vector<std::string>& args, std::size_t from,
                                        const std::vector<std::string>& allowed,
                                        std::vector<std::pair<std::string, std::string>>& out) {
  // Steps over name and value together: with from = 2, args[2] is a name and args[3] its value.
  // The value is taken as it stands, so "--scene --store" makes "--store" the scene. Repeated
  // options are all kept in order, and the callers' loops let the last one win.
  for (std::size_t i = from; i < args.size(); i += 2) {
    const std::string& name = args[i];
    bool known = false;
    for (const std::string& a : allowed) known = known || a == name;
    // Tested before the missing value, so a mistyped last option is reported as unknown rather
    // than as lacking a value.
    if (!known) return "unknown option \"" + name + "\"";
    if (i + 1 >= args.size()) return "the option " + name + " needs a value";
    out.emplace_back(name, args[i + 1]);
  }
  return std::nullopt;
}

std::optional<int> whole_number_above_zero(const std::string& text) {
  // Nine digits at most keep the number within 999999999, which fits a 32-bit int, so std::stoi
  // cannot throw. Signs, spaces and decimal points are refused; leading zeros pass, so "007" gives
  // 7, while "0" is turned down below.
  if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
  const int n = std::stoi(text);
  return n > 0 ? std::optional<int>(n) : std::nullopt;
}

#if BOINGY_HEADLESS_COMMANDS
// Loads the scene against an in-memory store and a browser that opens nothing, then drops it
// without running a frame. A FileError gives status 2; warnings go to stdout and leave the status
// at 0.
int check(const std::string& file, const Registry& registry) {
  MemoryStore store;
  SystemCalendar calendar;
  struct NoBrowser final : Browser {
    void open(std::string_view) override {}
  } browser;
  Settings settings;
  Log log;
  std::vector<Problem> warnings;
  try {
    load_scene(file, registry, Platform{store, calendar, browser, settings}, log, &warnings);
  } catch (const FileError& e) {
    std::cerr << e.what() << '\n';
    return 2;
  }
  for (const Problem& w : warnings) std::cout << "warning: " << file << ": " << w.place << ": " << w.reason << '\n';
  return 0;
}
#endif

}  // namespace

int main(int argc, char** argv) {
#if BOINGY_HAS_FRONTEND && !defined(__EMSCRIPTEN__)
  // A worker process the game started to rasterize its sprites.
  if (argc == 3 && std::strcmp(argv[1], frontend::kRasterWorkerFlag) == 0) return frontend::run_raster_worker(argv[2]);
#endif
  std::vector<std::string> args(argv, argv + argc);
  // A process can be started with argc 0; the insertion of "play" at begin() + 1 below needs an
  // element to stand after.
  if (args.empty()) args.emplace_back("boingy");
  // Recognized only as the sole argument. "boingy --help x" becomes a play command instead, and
  // read_options then refuses --help as an unknown option.
  if (args.size() == 2 && (args[1] == "--help" || args[1] == "-h")) {
    std::cout << kUsage << '\n' << kHelp;
    return 0;
  }
  if (args.size() == 2 && args[1] == "--version") {
    std::cout << "boingy " << BOINGY_VERSION << " (commit " << BOINGY_COMMIT << ")\n";
    return 0;
  }
  // No command, or options alone: play, as a launcher starts the game.
  if (args.size() < 2 || args[1].rfind("--", 0) == 0) args.insert(args.begin() + 1, "play");
  // Static: in a browser the scene goes on running frames after main has returned.
  static Registry registry;
  // Has to come before the command branches, since check, run and play are all handed this
  // registry.
  register_game_components(registry);
  // Taken only after "play" may have been inserted, because an insertion can move the vector's
  // elements and leave an earlier reference dangling. args must not change from here on.
  const std::string& command = args[1];

#if BOINGY_HEADLESS_COMMANDS
  if (command == "check") {
    if (args.size() != 3) return usage("check takes one scene file");
    return check(args[2], registry);
  }

#endif

  std::vector<std::pair<std::string, std::string>> options;
#if BOINGY_HEADLESS_COMMANDS
  if (command == "run") {
    if (auto problem = read_options(args, 2, {"--scene", "--script", "--store", "--settings"}, options)) return usage(*problem);
    RunOptions run;
    for (const auto& [name, value] : options) {
      if (name == "--scene") run.scene = value;
      else if (name == "--script") run.script = value;
      else if (name == "--store") run.store = value;
      else run.settings = value;
    }
    // An option given with an empty value counts as missing too.
    if (run.scene.empty() || run.script.empty()) return usage("run needs --scene and --script");
#if BOINGY_HAS_FRONTEND
    run.screenshot = frontend::take_screenshot;
#endif
    return run_scenario(run, registry, std::cout);
  }
#endif

  if (command == "play") {
    if (auto problem = read_options(args, 2, {"--scene", "--store", "--settings", "--frames"}, options)) return usage(*problem);
    // Checked in every build, so that a mistyped command line is a usage error with or without a window.
    std::optional<int> frames;
    // Each --frames is checked, not just the last: "--frames 0 --frames 5" is refused, while
    // "--frames 5 --frames 8" gives 8.
    for (const auto& [name, value] : options) {
      if (name != "--frames") continue;
      frames = whole_number_above_zero(value);
      if (!frames) return usage("--frames needs a whole number of frames above 0, not \"" + value + "\"");
    }
#if BOINGY_HAS_FRONTEND
    frontend::PlayOptions play;
    play.title = "Boingy";
    play.frames = frames;
    // --frames passes through unmatched here, its number having been set above.
    for (const auto& [name, value] : options) {
      if (name == "--scene") play.scene = value;
      else if (name == "--store") play.store = value;
      else if (name == "--settings") play.settings = value;
    }
    return frontend::play(play, registry);
#else
    // Reached only once the options have been found valid, so a bad command line gives 2 and a
    // good one gives 1 in a build without a window.
    std::cerr << "boingy: this build has no window (it was built with BOINGY_FRONTEND=OFF). Play the shipped scene "
                 "headless with:\n"
              << "  boingy run --scene " << kDefaultScene << " --script assets/scripts/demo.json\n";
    return 1;
#endif
  }

  return usage("unknown command \"" + command + "\"");
}
