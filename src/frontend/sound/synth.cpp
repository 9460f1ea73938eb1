#include "frontend/sound/synth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>

namespace boingy::frontend {

namespace {

constexpr double kPi = 3.14159265358979323846;

enum class Wave { Sine, Triangle, Square, Noise };

// One piece of a cue: a tone sweeping from `from` to `to` Hz (exponentially, as pitch is heard)
// for `seconds`, at `volume`, with a 4 ms attack and a decay to silence at its end.
struct Segment {
  double seconds;
  double from;
  double to;
  Wave wave;
  double volume;
};

class Voice {
 public:
  explicit Voice(int rate) : rate_(rate) {}

  void add(std::vector<float>& out, const Segment& s) {
    const auto count = static_cast<std::size_t>(s.seconds * rate_);
    const double attack = 0.004 * rate_;
    for (std::size_t i = 0; i < count; ++i) {
      const double t = static_cast<double>(i) / static_cast<double>(count);
      const double hz = s.from * std::pow(s.to / s.from, t);
      phase_ += hz / rate_;
      phase_ -= std::floor(phase_);
      const double envelope = std::min(1.0, static_cast<double>(i) / attack) * std::pow(1.0 - t, 1.5);
      out.push_back(static_cast<float>(sample(s.wave) * envelope * s.volume));
    }
  }

 private:
  double sample(Wave wave) {
    switch (wave) {
      case Wave::Sine: return std::sin(2 * kPi * phase_);
      case Wave::Triangle: return 4 * std::fabs(phase_ - 0.5) - 1;
      // A square softened by clipping a louder sine: a plain one buzzes harshly at these pitches.
      case Wave::Square: return std::clamp(3 * std::sin(2 * kPi * phase_), -1.0, 1.0);
      case Wave::Noise:
        noise_ = noise_ * 1664525u + 1013904223u;
        return static_cast<double>(noise_ >> 8) / static_cast<double>(1u << 23) - 1;
    }
    return 0;
  }

  int rate_;
  double phase_ = 0;
  std::uint32_t noise_ = 0x1234567u;
};

std::vector<float> render(int rate, std::initializer_list<Segment> segments) {
  std::vector<float> out;
  Voice voice(rate);
  for (const Segment& s : segments) voice.add(out, s);
  return out;
}

}  // namespace

std::vector<float> synthesize(Cue cue, int rate) {
  using W = Wave;
  switch (cue) {
    case Cue::Jump: return render(rate, {{0.16, 280, 720, W::Square, 0.25}});
    case Cue::Coin: return render(rate, {{0.05, 988, 988, W::Square, 0.22}, {0.22, 1319, 1319, W::Square, 0.22}});
    case Cue::Bonus:
      return render(rate, {{0.07, 523, 523, W::Triangle, 0.4},
                           {0.07, 659, 659, W::Triangle, 0.4},
                           {0.07, 784, 784, W::Triangle, 0.4},
                           {0.25, 1047, 1047, W::Triangle, 0.4}});
    case Cue::Floor:
      return render(rate, {{0.10, 392, 392, W::Square, 0.2},
                           {0.10, 523, 523, W::Square, 0.2},
                           {0.10, 659, 659, W::Square, 0.2},
                           {0.45, 784, 784, W::Square, 0.22}});
    case Cue::Fall: return render(rate, {{0.55, 820, 140, W::Triangle, 0.45}, {0.12, 120, 60, W::Noise, 0.2}});
    case Cue::Purchase:
      return render(rate,
                    {{0.03, 3000, 3000, W::Noise, 0.15}, {0.07, 1568, 1568, W::Sine, 0.4}, {0.25, 2093, 2093, W::Sine, 0.4}});
    case Cue::Button: return render(rate, {{0.035, 1400, 900, W::Sine, 0.35}});
    // Two low buzzes, the second lower: the sound of a refusal.
    case Cue::No: return render(rate, {{0.09, 233, 220, W::Square, 0.3}, {0.2, 175, 165, W::Square, 0.3}});
  }
  return {};
}

}  // namespace boingy::frontend
