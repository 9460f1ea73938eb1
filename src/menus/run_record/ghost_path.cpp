/*
 * Keeps a path as packed integers, each an offset from the start, and gives back a position for
 * any step within it. add appends samples, and at blends the two samples around a step. save
 * writes the samples with a check and a length; load returns an empty path when either is wrong.
 * The course's mark goes into the check, which ties a stored path to its course.
 */
#include "menus/run_record/ghost_path.h"

#include <algorithm>
#include <cmath>

namespace boingy {

namespace {
std::uint16_t to_units(float metres) {
  // An infinite or NaN result is stored as 0, since clamping would not make a NaN fit to convert
  // to an integer.
  const float units = std::round(metres / GhostPath::kUnit);
  // Wrapped to 16 bits as a signed value: a place beyond the range keeps to its edge.
  const auto clamped = static_cast<std::int32_t>(std::clamp(std::isfinite(units) ? units : 0.0f, -32768.0f, 32767.0f));
  return static_cast<std::uint16_t>(clamped);
}

float from_units(std::uint16_t units) {
  // The cast through a signed 16-bit value brings the sign back: 0xffff is -1 unit, not 65535.
  return static_cast<float>(static_cast<std::int16_t>(units)) * GhostPath::kUnit;
}
}  // namespace

std::int32_t GhostPath::pack(Vec2 from_start) {
  // x takes the high half and y the low: 1 and -1 units pack to 0x0001ffff. Unsigned halves keep
  // the sign of y from spilling into x.
  const std::uint32_t bits = (std::uint32_t{to_units(from_start.x)} << 16) | to_units(from_start.y);
  return static_cast<std::int32_t>(bits);
}

Vec2 GhostPath::unpack(std::int32_t sample) {
  const auto bits = static_cast<std::uint32_t>(sample);
  return {from_units(static_cast<std::uint16_t>(bits >> 16)), from_units(static_cast<std::uint16_t>(bits & 0xffffu))};
}

// FNV-1a over the course's mark and the samples' bytes, folded to 31 bits so that it is a plain
// stored integer.
std::int32_t GhostPath::check_of(const std::vector<std::int32_t>& samples, std::uint32_t course) {
  std::uint32_t hash = 2166136261u;
  for (int byte = 0; byte < 4; ++byte, course >>= 8) hash = (hash ^ (course & 0xffu)) * 16777619u;
  for (std::int32_t sample : samples) {
    auto bits = static_cast<std::uint32_t>(sample);
    for (int byte = 0; byte < 4; ++byte, bits >>= 8) hash = (hash ^ (bits & 0xffu)) * 16777619u;
  }
  return static_cast<std::int32_t>(hash & 0x7fffffffu);
}

void GhostPath::add(Vec2 from_start) {
  // Samples past the limit are dropped, so a longer run's path simply ends there and stays within
  // the length load accepts.
  if (samples_.size() < kMaxSamples) samples_.push_back(pack(from_start));
}

std::optional<Vec2> GhostPath::at(std::int64_t step) const {
  if (empty() || step < 0) return std::nullopt;
  const std::int64_t last = static_cast<std::int64_t>(samples_.size() - 1) * kStepsPerSample;
  if (step > last) return std::nullopt;
  const auto i = static_cast<std::size_t>(step / kStepsPerSample);
  const Vec2 a = unpack(samples_[i]);
  // At the last step i is the last index, and samples_[i + 1] would be out of bounds.
  if (step == last) return a;
  const Vec2 b = unpack(samples_[i + 1]);
  const float t = static_cast<float>(step % kStepsPerSample) / kStepsPerSample;
  return Vec2{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
}

void GhostPath::save(Store& store, const std::string& prefix, std::uint32_t course) const {
  // Keys count from 1, as load reads them. Nothing is removed here, so a shorter path leaves old
  // samples behind it, which Length keeps load from reading.
  for (std::size_t i = 0; i < samples_.size(); ++i) store.set_int(prefix + std::to_string(i + 1), samples_[i]);
  store.set_int(prefix + "Check", check_of(samples_, course));
  store.set_int(prefix + "Length", static_cast<std::int32_t>(samples_.size()));
}

GhostPath GhostPath::load(const Store& store, const std::string& prefix, std::uint32_t course) {
  GhostPath path;
  const std::int32_t length = store.get_int(prefix + "Length", 0);
  // A missing length reads as 0 and ends here, as does a lone sample; the upper limit also bounds
  // the memory reserved below.
  if (length < 2 || static_cast<std::size_t>(length) > kMaxSamples) return path;
  path.samples_.reserve(static_cast<std::size_t>(length));
  for (std::int32_t i = 1; i <= length; ++i) path.samples_.push_back(store.get_int(prefix + std::to_string(i), 0));
  // A check of -1 cannot match: the check is never negative.
  if (store.get_int(prefix + "Check", -1) != check_of(path.samples_, course)) path.samples_.clear();
  return path;
}

}  // namespace boingy
