#include "frontend/geometry.h"

#include <algorithm>
#include <cmath>

namespace boingy::frontend {

Letterbox fit_logical(int window_width, int window_height, int logical_width, int logical_height) {
  const float ww = static_cast<float>(std::max(window_width, 1));
  const float wh = static_cast<float>(std::max(window_height, 1));
  const float lw = static_cast<float>(std::max(logical_width, 1));
  const float lh = static_cast<float>(std::max(logical_height, 1));
  Letterbox box;
  // As SDL does it: the axis that limits the scale is filled exactly; the other is rounded down to
  // whole window units and centred, so the bars may differ by one unit.
  if (ww / wh > lw / lh) {
    box.scale = wh / lh;
    box.picture.h = wh;
    box.picture.w = std::floor(lw * box.scale);
    box.picture.x = std::floor((ww - box.picture.w) / 2);
  } else {
    box.scale = ww / lw;
    box.picture.w = ww;
    box.picture.h = std::floor(lh * box.scale);
    box.picture.y = std::floor((wh - box.picture.h) / 2);
  }
  return box;
}

Letterbox in_window_units(const Letterbox& in_pixels, float pixels_per_unit) {
  const float k = pixels_per_unit > 0 ? 1 / pixels_per_unit : 1;
  const Rect& p = in_pixels.picture;
  return {{p.x * k, p.y * k, p.w * k, p.h * k}, in_pixels.scale * k};
}

}  // namespace boingy::frontend
