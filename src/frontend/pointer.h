#pragma once

#include <optional>
#include <vector>

#include <SDL.h>

#include "scene/types.h"

namespace boingy::frontend {

// The pointer as the game sees it: held while the primary mouse button or any finger is down. Positions are logical pixels; with a logical size set, SDL's renderer
// has already mapped the events' coordinates onto the logical screen (mouse events in pixels,
// finger events as fractions of it).
class Pointer {
 public:
  Pointer(int logical_width, int logical_height)
      : width_(static_cast<float>(logical_width)), height_(static_cast<float>(logical_height)) {}

  // Takes one event (others than mouse buttons and fingers are ignored); returns where the pointer
  // was let go, when it was.
  std::optional<Vec2> handle(const SDL_Event& event);
  bool held() const { return mouse_down_ || !fingers_.empty(); }
  // Held now, or at some moment since the last frame: a tap quicker than a frame still counts.
  bool held_in_frame() const { return held() || went_down_; }
  void next_frame() { went_down_ = false; }
  // The window lost the pointer (focus lost, gone to the background): its releases may never come.
  void reset();

 private:
  float width_;
  float height_;
  bool mouse_down_ = false;
  bool went_down_ = false;
  std::vector<SDL_FingerID> fingers_;
};

}  // namespace boingy::frontend
