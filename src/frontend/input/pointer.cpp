/*
 * Keeps a list of the contacts that are down, keyed by kind and id, and derives from it whether
 * the pointer is held. handle() turns mouse and finger events into press() and lift() calls, and
 * reports a Release only for a contact that was listed. Where a press began decides whose it is
 * until it ends.
 */
#include "frontend/input/pointer.h"

#include <algorithm>

namespace boingy::frontend {

namespace {

// The mouse has one contact: its primary button.
constexpr std::int64_t kPrimaryButton = 0;

}  // namespace

std::optional<Release> Pointer::handle(const SDL_Event& event, const Screen& screen) {
  switch (event.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      // SDL also reports each touch as a mouse click: the finger events already count it.
      if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT) return std::nullopt;
      const Vec2 at = screen.to_logical({static_cast<float>(event.button.x), static_cast<float>(event.button.y)});
      if (event.type == SDL_MOUSEBUTTONDOWN) {
        press(Source::Mouse, kPrimaryButton, on_ui_ && on_ui_(at));
        return std::nullopt;
      }
      // An up with no listed down, such as one that comes after reset(), ends here without a
      // release, so it presses nothing.
      const std::optional<bool> from_ui = lift(Source::Mouse, kPrimaryButton);
      if (!from_ui) return std::nullopt;
      return Release{at, *from_ui};
    }
    case SDL_FINGERDOWN: {
      // And the other way round where SDL is asked to report clicks as touches.
      if (event.tfinger.touchId == SDL_MOUSE_TOUCHID) return std::nullopt;
      // On a screen 400 by 800, a finger at 0.5 and 0.25 lands at 200, 200.
      const Vec2 at{event.tfinger.x * screen.size.x, event.tfinger.y * screen.size.y};
      press(Source::Finger, event.tfinger.fingerId, on_ui_ && on_ui_(at));
      return std::nullopt;
    }
    case SDL_FINGERUP: {
      const std::optional<bool> from_ui = lift(Source::Finger, event.tfinger.fingerId);
      if (!from_ui) return std::nullopt;
      return Release{{event.tfinger.x * screen.size.x, event.tfinger.y * screen.size.y}, *from_ui};
    }
    default: return std::nullopt;
  }
}

void Pointer::press(Source source, std::int64_t id, bool on_ui) {
  const bool down =
      std::any_of(contacts_.begin(), contacts_.end(), [&](const Contact& c) { return c.source == source && c.id == id; });
  if (down) return;
  contacts_.push_back({source, id, on_ui});
  // A repeated down returns before this, so only a new contact off the UI sets the flag. lift()
  // leaves it set; next_frame() and reset() clear it.
  went_down_ = went_down_ || !on_ui;
}

std::optional<bool> Pointer::lift(Source source, std::int64_t id) {
  auto it = std::find_if(contacts_.begin(), contacts_.end(), [&](const Contact& c) { return c.source == source && c.id == id; });
  if (it == contacts_.end()) return std::nullopt;
  // Copied out first, as erase() invalidates the iterator.
  const bool on_ui = it->on_ui;
  contacts_.erase(it);
  return on_ui;
}

bool Pointer::held() const {
  return std::any_of(contacts_.begin(), contacts_.end(), [](const Contact& c) { return !c.on_ui; });
}

void Pointer::reset() {
  contacts_.clear();
  went_down_ = false;
}

}  // namespace boingy::frontend
