#pragma once

#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/look.h"
#include "scene/types.h"

namespace boingy {

class Object;

// What a press comes to, told to the player: a note shown over the pressed button with a text,
// and a cue the front end plays.
struct FeedbackOutcome {
  Object* note = nullptr;  // carries a text label; shown for the row's time, then hidden again
  std::string text;        // in a gain or a spending, "{}" stands for the amount
  std::optional<Cue> cue;
  Vec2 offset{};  // where the note goes: the pressed button's position plus this
};

// One row of the scene file's "feedback" key: the buttons whose presses are watched, the object
// whose text tells whether a press did anything, and what to tell the player.
struct FeedbackRow {
  std::vector<Object*> buttons;
  Object* watch = nullptr;  // carries a text label
  // The press changed nothing: the watched text is the same one frame later, and the button is
  // still shown (a purchase hides its own button).
  std::optional<FeedbackOutcome> unchanged;
  // The watched text reads one frame later as a larger whole number than before.
  std::optional<FeedbackOutcome> gained;
  // The watched text reads one frame later as a smaller whole number than before (a purchase that
  // went through, where the player may want telling what to do with it).
  std::optional<FeedbackOutcome> spent;
  double seconds = 2;  // how long a note stays
};

// Tells the player what a press of a watched button came to, one note at a time. The game's operations report
// nothing (a purchase without enough coins, a wrong promo code, do nothing at all), so the engine
// compares what the scene shows before the press with what it shows at the end of the next frame,
// when the per-frame callbacks have brought the labels in line.
class PressFeedback {
 public:
  void set_rows(std::vector<FeedbackRow> rows);

  // A watched button was pressed (its operations have run): remember what the watched text was.
  // `before` is that text as it read when the press began.
  void pressed(Object& button, const std::string& before);
  // The watched text of `button`'s row, or null when the button is not watched.
  const Object* watch_of(const Object& button) const;

  // At the end of a frame of `frame_time` seconds (unscaled: notes go on in a paused game):
  // judges the presses since the last frame, shows their notes and calls `cue` for their cues,
  // and hides the notes whose time is up or whose button is no longer shown (its page closed).
  void after_frame(double frame_time, const std::function<void(Cue)>& cue);

 private:
  struct Pending {
    const FeedbackRow* row;
    Object* button;
    std::string before;
  };
  struct Shown {
    Object* note;
    const Object* button;
    double left;
  };
  void show(const FeedbackRow& row, const FeedbackOutcome& outcome, const Object& button, std::string text,
            const std::function<void(Cue)>& cue);

  std::vector<FeedbackRow> rows_;
  std::unordered_map<const Object*, const FeedbackRow*> by_button_;
  std::vector<Pending> pending_;
  std::vector<Shown> shown_;
};

}  // namespace boingy
