#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <type_traits>

#include "course/teleporting.h"
#include "scene/types.h"

namespace boingy {

// One show or hide step of a checkpoint operation.
struct CheckpointStep {
  Ref<Object> Teleporting::*field;
  bool shown;
};

// Stands in a floor row for the banner of the floor that row is made for (Teleporting::FinishedFloor).
inline constexpr Ref<Object> Teleporting::*kFloorBanner = nullptr;

// Both courses lie in one scene; the scene's author builds them to start exactly here.
inline constexpr Vec3 kNormalStart{-22.2f, -1.213f, 0};
inline constexpr Vec3 kCastleStart{1001.9f, -2.9f, 0};

namespace checkpoint_steps {
using T = Teleporting;
inline constexpr bool kShow = true;
inline constexpr bool kHide = false;

inline constexpr CheckpointStep kNormal[] = {{&T::Block, kShow}, {&T::Block2, kShow}, {&T::pause, kHide}};
inline constexpr CheckpointStep kFail[] = {
    {&T::Block, kShow}, {&T::Block2, kShow}, {&T::pause, kHide}, {&T::Collected, kShow}, {&T::OkkButton, kShow}};
// The castle course has one start block of its own.
inline constexpr CheckpointStep kFail2[] = {
    {&T::Block3, kShow}, {&T::pause, kHide}, {&T::Collected, kShow}, {&T::OkkButton, kShow}};
inline constexpr CheckpointStep kNormalFloor[] = {{&T::Block, kShow},     {&T::Block2, kShow},    {&T::pause, kHide},
                                                  {&T::Collected, kShow}, {&T::OkkButton, kShow}, {kFloorBanner, kShow}};
// A finished castle floor shows all three start blocks, the castle's last.
inline constexpr CheckpointStep kCastleFloor[] = {{&T::Block, kShow},     {&T::Block2, kShow},    {&T::pause, kHide},
                                                  {&T::Collected, kShow}, {&T::OkkButton, kShow}, {kFloorBanner, kShow},
                                                  {&T::Block3, kShow}};
// A course switch from the shop: no result screen, and the pause control stays as it is.
inline constexpr CheckpointStep kCastleTheme[] = {{&T::Block3, kShow}};
}  // namespace checkpoint_steps

// One row per operation, or per course for the floor operations: a row with a floor step stands
// for nine operations, floor N of its course being `operation` followed by N * `floor_step`.
struct CheckpointRow {
  const char* operation;
  std::size_t floor_step;  // 0: the row is one operation of that name
  Vec3 start;
  std::span<const CheckpointStep> steps;
};

inline constexpr std::array<CheckpointRow, 6> kCheckpoints{{
    {"Normal", 0, kNormalStart, checkpoint_steps::kNormal},
    {"Fail", 0, kNormalStart, checkpoint_steps::kFail},
    {"Fail2", 0, kCastleStart, checkpoint_steps::kFail2},
    {"floor", 1, kNormalStart, checkpoint_steps::kNormalFloor},
    {"floor", 10, kCastleStart, checkpoint_steps::kCastleFloor},
    {"CastleTheme", 0, kCastleStart, checkpoint_steps::kCastleTheme},
}};

// Floor N of either course shows the N-th banner.
inline constexpr std::size_t kFloors = std::tuple_size_v<decltype(Teleporting::FinishedFloor)>;

}  // namespace boingy
