#include "frontend/input/focus_walk.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace boingy::frontend {

namespace {

Vec2 centre(const Rect& r) {
  return {r.x + r.w / 2, r.y + r.h / 2};
}

// A button counts as lying one way while it is at most this many times as far across as along
// that way (45 degrees either side): Left from the leftmost of a row does not drop to a row far
// below it.
constexpr float kWidestSlant = 1.0f;

}  // namespace

std::vector<std::size_t> reading_order(const std::vector<Rect>& buttons) {
  std::vector<std::size_t> by_height(buttons.size());
  for (std::size_t i = 0; i < buttons.size(); ++i) by_height[i] = i;
  std::stable_sort(by_height.begin(), by_height.end(),
                   [&](std::size_t a, std::size_t b) { return centre(buttons[a]).y < centre(buttons[b]).y; });
  std::vector<std::size_t> order;
  order.reserve(buttons.size());
  for (std::size_t start = 0; start < by_height.size();) {
    // A row: the buttons from `start` down whose centres are close to the row's first.
    const Rect& first = buttons[by_height[start]];
    std::size_t end = start + 1;
    while (end < by_height.size()) {
      const Rect& next = buttons[by_height[end]];
      if (centre(next).y - centre(first).y > std::max(first.h, next.h) / 2) break;
      ++end;
    }
    const auto row_begin = by_height.begin() + static_cast<std::ptrdiff_t>(start);
    const auto row_end = by_height.begin() + static_cast<std::ptrdiff_t>(end);
    std::stable_sort(row_begin, row_end,
                     [&](std::size_t a, std::size_t b) { return centre(buttons[a]).x < centre(buttons[b]).x; });
    order.insert(order.end(), row_begin, row_end);
    start = end;
  }
  return order;
}

std::optional<std::size_t> walk_focus(const std::vector<Rect>& buttons, std::optional<std::size_t> from, FocusStep step) {
  if (buttons.empty()) return std::nullopt;
  const std::vector<std::size_t> order = reading_order(buttons);
  if (!from || *from >= buttons.size()) return order.front();
  if (step == FocusStep::Next || step == FocusStep::Previous) {
    const std::size_t at = static_cast<std::size_t>(std::find(order.begin(), order.end(), *from) - order.begin());
    const std::size_t n = order.size();
    return order[step == FocusStep::Next ? (at + 1) % n : (at + n - 1) % n];
  }
  const Vec2 here = centre(buttons[*from]);
  std::optional<std::size_t> best;
  float best_score = std::numeric_limits<float>::infinity();
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    if (i == *from) continue;
    const Vec2 there = centre(buttons[i]);
    const float dx = there.x - here.x;
    const float dy = there.y - here.y;
    const bool vertical = step == FocusStep::Up || step == FocusStep::Down;
    const bool backwards = step == FocusStep::Up || step == FocusStep::Left;
    const float along = (vertical ? dy : dx) * (backwards ? -1.0f : 1.0f);
    const float across = std::fabs(vertical ? dx : dy);
    if (along <= 0 || across > along * kWidestSlant) continue;
    const float score = along + 2 * across;
    if (score < best_score) {
      best_score = score;
      best = i;
    }
  }
  return best ? best : from;
}

}  // namespace boingy::frontend
