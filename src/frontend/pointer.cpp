#include "frontend/pointer.h"

#include <algorithm>

namespace boingy::frontend {

void Pointer::handle(const SDL_Event& event) {
  switch (event.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      // SDL also reports each touch as a mouse click: the finger events already count it.
      if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT) return;
      const bool down = event.type == SDL_MOUSEBUTTONDOWN;
      if (!down && mouse_down_) {
        releases_.push_back({static_cast<float>(event.button.x), static_cast<float>(event.button.y)});
      }
      mouse_down_ = down;
      went_down_ = went_down_ || down;
      return;
    }
    case SDL_FINGERDOWN:
      // And the other way round where SDL is asked to report clicks as touches.
      if (event.tfinger.touchId == SDL_MOUSE_TOUCHID) return;
      if (std::find(fingers_.begin(), fingers_.end(), event.tfinger.fingerId) == fingers_.end()) {
        fingers_.push_back(event.tfinger.fingerId);
      }
      went_down_ = true;
      return;
    case SDL_FINGERUP: {
      auto it = std::find(fingers_.begin(), fingers_.end(), event.tfinger.fingerId);
      if (it == fingers_.end()) return;
      fingers_.erase(it);
      releases_.push_back({event.tfinger.x * width_, event.tfinger.y * height_});
      return;
    }
    default:
      return;
  }
}

void Pointer::reset() {
  mouse_down_ = false;
  went_down_ = false;
  fingers_.clear();
  releases_.clear();
}

}  // namespace boingy::frontend
