#pragma once

namespace boingy::time_scale {

// The engine's one global time scale: the pause menus are its only writers.
inline constexpr float kFrozen = 0;
inline constexpr float kNormal = 1;

}  // namespace boingy::time_scale
