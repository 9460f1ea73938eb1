// The web build has no threads: one after the other.
#include "frontend/side_by_side.h"

namespace boingy::frontend {

void side_by_side(const std::function<void()>& aside, const std::function<void()>& here) {
  aside();
  here();
}

}  // namespace boingy::frontend
