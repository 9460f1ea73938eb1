// The web build has no threads: one after the other.
#include "platform/side_by_side.h"

namespace boingy {

void side_by_side(const std::function<void()>& aside, const std::function<void()>& here) {
  aside();
  here();
}

}  // namespace boingy
