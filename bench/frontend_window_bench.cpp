// The window's start-up: from launch to the first presented frame of the shipped scene, and the
// peak memory of that run, against a bare SDL program; then what the frames after it cost.
//
// Each launch is `boingy play --frames 1 --scene assets/scenes/main.json --store F`, F a fresh store
// in a new temporary folder, which quits after its first frame; the baseline is
// bare_window (bare_window.cpp), which opens the same window with the same renderer, rasterizes the
// hero's SVG, renders one text, presents once and quits. Both are timed from just before the spawn to
// the line each writes on stderr once its first frame is presented (the game with BOINGY_FRAME_STATS),
// and wait4 gives each one's peak resident memory. They launch in turn, kLaunches
// times each an iteration, so drifts of the machine touch both alike; the figures are the median
// time and the median peak. The game's raster cache lives in a folder of the benchmark's own
// (XDG_CACHE_HOME): every launch after the first finds it filled, as a player's second start does;
// one launch an iteration with an empty one gives the cold start.
//
// Arg 0: SDL's default renderer (under Xvfb, OpenGL on Mesa's software rasterizer); arg 1: SDL's
// software renderer (SDL_RENDER_DRIVER=software).
//
// Goals: the first presented frame at most 1.5x the bare program, peak memory at most 1.2x.
//
// BM_FramesAfterStart: `boingy play --frames 300` with BOINGY_FRAME_STATS and SDL_RENDER_VSYNC=0, on
// each renderer, with an empty raster cache: the longest frame after the first that prepared
// sprites (goal: under 8 ms of work), and the frames a second the game then runs at (never more
// than the display's rate).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench_support.h"
#include "launch.h"

namespace {

using namespace boingy;
namespace fs = std::filesystem;

constexpr int kLaunches = 5;
// The hero's sprite, at the size the shipped scene draws it in a 1152x648 window.
constexpr const char* kBareSprite = "assets/scenes/sprites/hero_default.svg";
constexpr const char* kBareSpriteSize = "78";

std::vector<std::string> renderer_env(int renderer) {
  if (renderer == 1) return {"SDL_RENDER_DRIVER=software"};
  return {};
}

class Launcher {
 public:
  Launcher() { fs::create_directory(cache()); }

  bench::Launch game(const std::vector<std::string>& env, int frames, bool cold = false, const std::string& err = "") {
    const fs::path store_dir = dir_.path() / ("store-" + std::to_string(++launches_));
    fs::create_directory(store_dir);
    const fs::path cache_dir = cold ? dir_.path() / ("cold-" + std::to_string(launches_)) : cache();
    std::vector<std::string> all = env;
    all.push_back("XDG_CACHE_HOME=" + cache_dir.string());
    all.push_back("XDG_DATA_HOME=" + store_dir.string());
    all.push_back("BOINGY_FRAME_STATS=1");
    const bench::Launch l = bench::launch({BOINGY_EXE, "play", "--frames", std::to_string(frames), "--scene",
                                           bench::scene_path().string(), "--store", (store_dir / "progress.db").string()},
                                          all, err, err.empty());
    fs::remove_all(store_dir);
    if (cold) fs::remove_all(cache_dir);
    return l;
  }
  static bench::Launch bare(const std::vector<std::string>& env) {
    return bench::launch({BARE_WINDOW_EXE, std::string(BOINGY_SOURCE_DIR) + "/" + kBareSprite, kBareSpriteSize, kBareSpriteSize},
                         env, "", true);
  }
  fs::path err_file() const { return dir_.path() / "stderr"; }

 private:
  fs::path cache() const { return dir_.path() / "cache"; }
  bench::TempDir dir_;
  int launches_ = 0;
};

bool have_display(benchmark::State& state) {
  const char* display = std::getenv("DISPLAY");
  if (display != nullptr && *display != '\0') return true;
  state.SkipWithError("no DISPLAY: scripts/bench runs this under Xvfb");
  return false;
}

void BM_WindowStartup(benchmark::State& state) {
  if (!have_display(state)) return;
  const std::vector<std::string> env = renderer_env(static_cast<int>(state.range(0)));
  Launcher launcher;
  launcher.game(env, 1);  // fills the raster cache, as a first start does
  std::vector<double> game_ms, bare_ms, game_exit_ms, bare_exit_ms, game_mb, bare_mb, cold_ms, cold_mb;
  for (auto _ : state) {
    double spent = 0;
    for (int i = 0; i < kLaunches; ++i) {
      const bench::Launch g = launcher.game(env, 1);
      const bench::Launch b = Launcher::bare(env);
      game_ms.push_back(g.to_output * 1e3);
      bare_ms.push_back(b.to_output * 1e3);
      game_exit_ms.push_back(g.to_exit * 1e3);
      bare_exit_ms.push_back(b.to_exit * 1e3);
      game_mb.push_back(static_cast<double>(g.max_rss_kb) / 1024);
      bare_mb.push_back(static_cast<double>(b.max_rss_kb) / 1024);
      spent += g.to_output;
    }
    const bench::Launch c = launcher.game(env, 1, true);
    cold_ms.push_back(c.to_output * 1e3);
    cold_mb.push_back(static_cast<double>(c.max_rss_kb) / 1024);
    state.SetIterationTime(spent / kLaunches);
  }
  state.counters["game_ms"] = bench::median(game_ms);
  state.counters["bare_ms"] = bench::median(bare_ms);
  state.counters["game_mb"] = bench::median(game_mb);
  state.counters["bare_mb"] = bench::median(bare_mb);
  state.counters["cold_ms"] = bench::median(cold_ms);
  state.counters["game_exit_ms"] = bench::median(game_exit_ms);
  state.counters["bare_exit_ms"] = bench::median(bare_exit_ms);
  state.counters["cold_mb"] = bench::median(cold_mb);
  state.counters["launches"] = static_cast<double>(game_ms.size());
}

BENCHMARK(BM_WindowStartup)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(4);

// The number that follows `label` in the frame statistics line, or -1.
double stat(const std::string& text, const std::string& label) {
  const std::size_t at = text.find(label);
  if (at == std::string::npos) return -1;
  const char* begin = text.c_str() + at + label.size();
  char* end = nullptr;
  const double value = std::strtod(begin, &end);
  return end == begin ? -1 : value;
}

void BM_FramesAfterStart(benchmark::State& state) {
  if (!have_display(state)) return;
  Launcher launcher;
  std::vector<std::string> env = renderer_env(static_cast<int>(state.range(0)));
  env.push_back("SDL_RENDER_VSYNC=0");
  std::vector<double> longest, preparing, rate, mb;
  for (auto _ : state) {
    // An empty raster cache: every sprite the first frame does not show is rasterized after it.
    const bench::Launch l = launcher.game(env, 300, true, launcher.err_file().string());
    std::ifstream in(launcher.err_file());
    std::stringstream text;
    text << in.rdbuf();
    const double p = stat(text.str(), "frames after the first that prepared sprites: ");
    if (p < 0) {
      state.SkipWithError(("no frame statistics: " + text.str().substr(0, 300)).c_str());
      return;
    }
    preparing.push_back(p);
    longest.push_back(p > 0 ? stat(text.str(), "the longest ") : 0);
    rate.push_back(stat(text.str(), " frames ("));
    mb.push_back(static_cast<double>(l.max_rss_kb) / 1024);
    state.SetIterationTime(l.to_exit);
  }
  state.counters["longest_preparing_ms"] = bench::median(longest);
  state.counters["preparing_frames"] = bench::median(preparing);
  state.counters["frames_a_second"] = bench::median(rate);
  state.counters["max_rss_mb"] = bench::median(mb);
}

BENCHMARK(BM_FramesAfterStart)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
