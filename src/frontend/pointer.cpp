#include "frontend/pointer.h"

#include <algorithm>

namespace boingy::frontend {

std::optional<Vec2> Pointer::handle(const SDL_Event& event) {
  switch (event.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      // SDL also reports each touch as a mouse click: the finger events already count it.
      if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT) return std::nullopt;
      const bool down = event.type == SDL_MOUSEBUTTONDOWN;
      const bool released = !down && mouse_down_;
      mouse_down_ = down;
      went_down_ = went_down_ || down;
      if (!released) return std::nullopt;
      return Vec2{static_cast<float>(event.button.x), static_cast<float>(event.button.y)};
    }
    case SDL_FINGERDOWN:
      // And the other way round where SDL is asked to report clicks as touches.
      if (event.tfinger.touchId == SDL_MOUSE_TOUCHID) return std::nullopt;
      if (std::find(fingers_.begin(), fingers_.end(), event.tfinger.fingerId) == fingers_.end()) {
        fingers_.push_back(event.tfinger.fingerId);
      }
      went_down_ = true;
      return std::nullopt;
    case SDL_FINGERUP: {
      auto it = std::find(fingers_.begin(), fingers_.end(), event.tfinger.fingerId);
      if (it == fingers_.end()) return std::nullopt;
      fingers_.erase(it);
      return Vec2{event.tfinger.x * width_, event.tfinger.y * height_};
    }
    default:
      return std::nullopt;
  }
}

void Pointer::reset() {
  mouse_down_ = false;
  went_down_ = false;
  fingers_.clear();
}

}  // namespace boingy::frontend
