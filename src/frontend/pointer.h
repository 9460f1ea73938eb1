#pragma once

#include <vector>

#include <SDL.h>

#include "scene/types.h"

namespace boingy::frontend {

// The pointer as the game sees it: held while the primary mouse button or any finger is down, and
// the places it was let go. Positions are logical pixels; with a logical size set, SDL's renderer
// has already mapped the events' coordinates onto the logical screen (mouse events in pixels,
// finger events as fractions of it).
class Pointer {
 public:
  Pointer(int logical_width, int logical_height)
      : width_(static_cast<float>(logical_width)), height_(static_cast<float>(logical_height)) {}

  // Takes one event; others than mouse buttons and fingers are ignored.
  void handle(const SDL_Event& event);
  bool held() const { return mouse_down_ || !fingers_.empty(); }
  // Held now, or at some moment since the last frame: a tap quicker than a frame still counts.
  bool held_in_frame() const { return held() || went_down_; }
  // Where the pointer was let go since the last frame, in order.
  const std::vector<Vec2>& releases() const { return releases_; }
  void next_frame() {
    releases_.clear();
    went_down_ = false;
  }
  // The window lost the pointer (focus lost, gone to the background): its releases may never come.
  void reset();

 private:
  float width_;
  float height_;
  bool mouse_down_ = false;
  bool went_down_ = false;
  std::vector<SDL_FingerID> fingers_;
  std::vector<Vec2> releases_;
};

}  // namespace boingy::frontend
