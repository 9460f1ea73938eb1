#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "scene/store.h"
#include "scene/types.h"

namespace boingy {

// The path of a run, kept to be replayed as its ghost: the hero's place, from his course's start
// point, every few physics steps. The engine's fixed step makes a run's step count the same on any
// machine, so step k of a new run meets step k of the stored one. Replaying the path itself, not
// the presses that made it, draws exactly where the hero went at no cost to the physics.
class GhostPath {
 public:
  static constexpr int kStepsPerSample = 5;         // 0.1 s: a jump's arc is off by at most a centimetre
  static constexpr std::size_t kMaxSamples = 1200;  // two minutes of a run; the rest is not kept
  static constexpr float kUnit = 1.0f / 32;         // metres per stored unit: 16 bits reach 1 km each way

  // The sample of `step` steps after the start is taken when this is true.
  static bool samples_at(std::int64_t step) { return step % kStepsPerSample == 0; }
  // Adds the place at the next sample step, relative to the start; full paths take no more.
  void add(Vec2 from_start);
  bool empty() const { return samples_.size() < 2; }
  std::size_t size() const { return samples_.size(); }
  // Where the path is `step` steps after the start, between its samples; none past its end.
  std::optional<Vec2> at(std::int64_t step) const;

  // Stored under `prefix` + "Length", `prefix` + "Check" and `prefix` + "1" … ; a path that is
  // absent, of a length out of range or whose check does not match (a damaged store, or a path
  // saved with another `course`: the course's layout it was run on) reads empty.
  void save(Store& store, const std::string& prefix, std::uint32_t course = 0) const;
  static GhostPath load(const Store& store, const std::string& prefix, std::uint32_t course = 0);

 private:
  static std::int32_t pack(Vec2 from_start);
  static Vec2 unpack(std::int32_t sample);
  static std::int32_t check_of(const std::vector<std::int32_t>& samples, std::uint32_t course);

  std::vector<std::int32_t> samples_;  // x and y in kUnit, 16 bits each
};

}  // namespace boingy
