#include "engine/press_feedback.h"

#include <algorithm>
#include <charconv>
#include <cstdint>

#include "scene/object.h"

namespace boingy {

namespace {

// A label's text as a whole number (a coin balance), or none.
std::optional<std::int64_t> whole_number(const std::string& text) {
  std::int64_t value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (error != std::errc() || stop != end || text.empty()) return std::nullopt;
  return value;
}

std::string fill_in(std::string text, const std::string& amount) {
  const std::size_t at = text.find("{}");
  if (at != std::string::npos) text.replace(at, 2, amount);
  return text;
}

}  // namespace

void PressFeedback::set_rows(std::vector<FeedbackRow> rows) {
  rows_ = std::move(rows);
  by_button_.clear();
  for (const FeedbackRow& row : rows_) {
    for (const Object* button : row.buttons) by_button_.insert_or_assign(button, &row);
  }
}

const Object* PressFeedback::watch_of(const Object& button) const {
  auto it = by_button_.find(&button);
  return it == by_button_.end() ? nullptr : it->second->watch;
}

void PressFeedback::pressed(Object& button, const std::string& before) {
  auto it = by_button_.find(&button);
  if (it != by_button_.end()) pending_.push_back({it->second, &button, before});
}

void PressFeedback::after_frame(double frame_time, const std::function<void(Cue)>& cue) {
  for (auto it = shown_.begin(); it != shown_.end();) {
    it->left -= frame_time;
    if (it->left > 0 && it->button->visible()) {
      ++it;
      continue;
    }
    it->note->hide();
    it = shown_.erase(it);
  }
  // Presses judged in a frame are taken off the list first: showing a note cannot press again,
  // but the list must not change under the walk if it ever could.
  std::vector<Pending> judged;
  judged.swap(pending_);
  for (const Pending& p : judged) {
    const std::string& after = p.row->watch->text_label()->text;
    const auto before_n = whole_number(p.before);
    const auto after_n = whole_number(after);
    if (p.row->gained && before_n && after_n && *after_n > *before_n) {
      show(*p.row, *p.row->gained, *p.button, fill_in(p.row->gained->text, std::to_string(*after_n - *before_n)), cue);
    } else if (p.row->spent && before_n && after_n && *after_n < *before_n) {
      show(*p.row, *p.row->spent, *p.button, fill_in(p.row->spent->text, std::to_string(*before_n - *after_n)), cue);
    } else if (p.row->unchanged && after == p.before && p.button->visible()) {
      show(*p.row, *p.row->unchanged, *p.button, p.row->unchanged->text, cue);
    }
  }
}

void PressFeedback::show(const FeedbackRow& row, const FeedbackOutcome& outcome, const Object& button, std::string text,
                         const std::function<void(Cue)>& cue) {
  Object& note = *outcome.note;
  note.text_label()->text = std::move(text);
  const Vec3 at = button.position();
  note.set_position({at.x + outcome.offset.x, at.y + outcome.offset.y, note.position().z});
  // One note at a time: a new one takes the place of any still shown.
  for (const Shown& s : shown_) {
    if (s.note != &note) s.note->hide();
  }
  shown_.clear();
  note.show();
  shown_.push_back({&note, &button, row.seconds});
  if (outcome.cue && cue) cue(*outcome.cue);
}

}  // namespace boingy
