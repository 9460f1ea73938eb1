// Start-up: from process start to the end of the first frame of the shipped scene, headless, and
// the peak memory of that run.
//
// Each launch is `boingy run --scene assets/scenes/main.json --script S --store F`, where S runs
// one frame and then dumps one line, and F is a fresh store in a new temporary folder (so every
// launch creates its store and its backup, as a first launch does). The time runs from just
// before the process is spawned until its dump line arrives on a pipe, that is until the end of
// the first frame; the process then saves, tears down and exits, and wait4 gives its peak
// resident memory (ru_maxrss). `/bin/true` launched the same way is the baseline: what starting
// any process costs here. Each iteration launches both kLaunches times in turn; the figures are
// the median time and the largest peak over every launch.
//
// Goals: under 100 ms to the end of the first frame, under 40 MB peak.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "bench_support.h"
#include "launch.h"

namespace {

using namespace boingy;
using bench::Launch;
using bench::launch;
using bench::median;

constexpr int kLaunches = 10;

struct Launches {
  std::vector<double> to_output, to_exit;
  long max_rss_kb = 0;
  void add(const Launch& l) {
    to_output.push_back(l.to_output);
    to_exit.push_back(l.to_exit);
    max_rss_kb = std::max(max_rss_kb, l.max_rss_kb);
  }
};

// One frame, then one line, so the time to that line is the time to the end of the first frame.
class FirstFrame {
 public:
  FirstFrame() { std::ofstream(dir_.path() / "first-frame.json") << R"([{"frames": 1}, {"dump": ["frame"]}])"; }

  Launch game() {
    const std::filesystem::path store_dir = dir_.path() / ("store-" + std::to_string(++launches_));
    std::filesystem::create_directory(store_dir);
    const Launch l = launch({BOINGY_EXE, "run", "--scene", bench::scene_path().string(), "--script",
                             (dir_.path() / "first-frame.json").string(), "--store", (store_dir / "progress.db").string()});
    std::filesystem::remove_all(store_dir);
    return l;
  }
  static Launch trivial() { return launch({"/bin/true"}); }

 private:
  bench::TempDir dir_;
  int launches_ = 0;
};

void report(benchmark::State& state, const char* name, const Launches& l) {
  state.counters[std::string(name) + "_first_frame_ms"] = median(l.to_output) * 1e3;
  state.counters[std::string(name) + "_exit_ms"] = median(l.to_exit) * 1e3;
  state.counters[std::string(name) + "_max_rss_mb"] = static_cast<double>(l.max_rss_kb) / 1024;
}

void BM_StartupAndTrue(benchmark::State& state) {
  FirstFrame first;
  Launches game, trivial;
  for (auto _ : state) {
    double spent = 0;
    for (int i = 0; i < kLaunches; ++i) {
      const Launch g = first.game();
      const Launch t = FirstFrame::trivial();
      game.add(g);
      trivial.add(t);
      spent += g.to_output;
    }
    state.SetIterationTime(spent / kLaunches);
  }
  report(state, "game", game);
  report(state, "true", trivial);
  state.counters["launches"] = static_cast<double>(game.to_output.size());
}

BENCHMARK(BM_StartupAndTrue)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
