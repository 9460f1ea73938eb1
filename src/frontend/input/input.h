#pragma once

// The front end's input, as the rest of it sees it: the pointer and its buttons (pointer.h), the
// keys' focus ring (focus_walk.h), and typing into a field (text_entry.h).
#include "frontend/input/focus_walk.h"
#include "frontend/input/pointer.h"
#include "frontend/input/text_entry.h"
