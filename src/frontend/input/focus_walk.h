#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "frontend/layout/layout.h"

namespace boingy::frontend {

// How a key or a pad moves the focus ring between the buttons on the screen.
enum class FocusStep { Up, Down, Left, Right, Next, Previous };

// The button the ring goes to from `from` (an index into `buttons`, their drawn rectangles in
// logical pixels, y down), or none when there are no buttons.
// - Without a button in focus, any step goes to the first in reading order.
// - Up, Down, Left, Right: the nearest button whose centre lies that way (no farther across than
//   along), the
//   distance across counted double, so that the button in line wins over one nearer at a slant;
//   none that way: the ring stays.
// - Next, Previous (Tab, Shift+Tab): the next or previous in reading order, rows top to bottom
//   (buttons whose centres are within half the lower one's height of each other share a row) and
//   left to right within a row, round from the last to the first.
std::optional<std::size_t> walk_focus(const std::vector<Rect>& buttons, std::optional<std::size_t> from, FocusStep step);

// The buttons in reading order: indices into `buttons`.
std::vector<std::size_t> reading_order(const std::vector<Rect>& buttons);

}  // namespace boingy::frontend
