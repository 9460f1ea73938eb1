#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include <SDL.h>

#include "frontend/layout/layout.h"
#include "scene/types.h"

namespace boingy::frontend {

// Whether a press that starts at a point of the logical screen lands on the UI (a button, a field,
// a page laid over the game) rather than on the world.
using OnUi = std::function<bool(Vec2)>;

// Where the pointer was let go, and whether its press had started on the UI.
struct Release {
  Vec2 at;
  bool from_ui;
};

// The pointer as the game sees it: the primary mouse button, the fingers, and the keys and pad
// buttons that stand for them. Each is a contact of its own; the pointer is held while any contact
// is down that did not start on the UI. A press that starts on a button or a page is the UI's
// until it is let go, so a tap there never makes the hero jump, while a second finger elsewhere
// still does. SDL gives the mouse in window units and a finger as fractions of the window; both
// are mapped onto the logical screen that covers the window (fit_screen), so a press lands on what
// was drawn under it.
class Pointer {
 public:
  // The kinds of contact; each kind has its own ids (a finger's, a key's scancode, a pad's
  // instance).
  enum class Source : std::uint8_t { Mouse, Finger, Key, Pad };

  // Without `on_ui`, every press is the world's.
  explicit Pointer(OnUi on_ui = {}) : on_ui_(std::move(on_ui)) {}

  // Takes one event (others than mouse buttons and fingers are ignored), read on `screen`: the
  // logical screen the window showed; returns where (in logical pixels) the pointer was let go,
  // when it was.
  std::optional<Release> handle(const SDL_Event& event, const Screen& screen);
  // A key or a pad button that stands for the pointer went down or up; `on_ui`: its press was
  // taken by the UI (it pressed a button), so it holds nothing. A second down of a contact that is
  // down already (a key's repeat) changes nothing.
  void press(Source source, std::int64_t id, bool on_ui);
  void release(Source source, std::int64_t id) { lift(source, id); }
  bool held() const;
  // Held now, or at some moment since the last frame: a tap quicker than a frame still counts.
  bool held_in_frame() const { return held() || went_down_; }
  void next_frame() { went_down_ = false; }
  // The window lost the pointer (focus lost, gone to the background): its releases may never come.
  void reset();

 private:
  struct Contact {
    Source source;
    std::int64_t id;
    bool on_ui;
  };
  // Returns whether that contact was down, and whether it was the UI's.
  std::optional<bool> lift(Source source, std::int64_t id);

  OnUi on_ui_;
  std::vector<Contact> contacts_;
  bool went_down_ = false;
};

}  // namespace boingy::frontend
