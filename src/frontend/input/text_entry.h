#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "scene/text_label.h"

namespace boingy::frontend {

// Appends what the player typed to a label's text, keeping the text valid UTF-8: invalid sequences
// and control characters are dropped, and characters past `max_characters` in all are left off.
void append_typed(std::string& text, std::string_view typed, std::size_t max_characters = kMaxInputCharacters);

// Removes the last character (a whole UTF-8 sequence) from the text, if there is one.
void erase_last_character(std::string& text);

}  // namespace boingy::frontend
