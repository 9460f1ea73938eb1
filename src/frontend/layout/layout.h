#pragma once

// The front end's layout, as the rest of it sees it: rectangles and the logical screen's fit to an
// output (geometry.h), and what a scene draws in which order (draw_list.h).
#include "frontend/layout/draw_list.h"
#include "frontend/layout/geometry.h"
