#pragma once

#include <functional>

namespace boingy {

// Runs `aside` on a thread of its own while `here` runs on this one, and returns once both are
// done; then throws what `here` threw, else what `aside` threw. The web, which has no threads,
// runs `aside` first, then `here` unless `aside` threw. `aside` must touch nothing `here` touches.
void side_by_side(const std::function<void()>& aside, const std::function<void()>& here);

}  // namespace boingy
