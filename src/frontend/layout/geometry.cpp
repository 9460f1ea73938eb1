#include "frontend/layout/geometry.h"

#include <algorithm>

namespace boingy::frontend {

Screen fit_screen(int output_w, int output_h, Vec2 design, float pixels_per_unit, Insets safe) {
  const double ow = std::max(output_w, 1);
  const double oh = std::max(output_h, 1);
  const double dw = std::max(design.x, 1.0f);
  const double dh = std::max(design.y, 1.0f);
  Screen s;
  s.design = {static_cast<float>(dw), static_cast<float>(dh)};
  // The axis along which the output is the shorter, for the laid-out shape, is filled exactly; the
  // other grows. Worked out from the exact axis, so that at the laid-out shape nothing moves.
  if (ow * dh > oh * dw) {
    s.scale = static_cast<float>(oh / dh);
    s.size = {static_cast<float>(ow * dh / oh), static_cast<float>(dh)};
  } else {
    s.scale = static_cast<float>(ow / dw);
    s.size = {static_cast<float>(dw), static_cast<float>(oh * dw / ow)};
  }
  s.window_scale = pixels_per_unit > 0 ? s.scale / pixels_per_unit : s.scale;
  const float k = s.window_scale > 0 ? 1 / s.window_scale : 1;
  // An inset is never negative (nor not a number), and the insets leave half the screen at least.
  const auto clamp = [](float v, float limit) { return v > 0 ? std::min(v, limit) : 0.0f; };
  s.safe = {clamp(safe.top * k, s.size.y / 4), clamp(safe.right * k, s.size.x / 4), clamp(safe.bottom * k, s.size.y / 4),
            clamp(safe.left * k, s.size.x / 4)};
  return s;
}

Screen design_screen(const View& view) {
  const Vec2 design{static_cast<float>(view.logical_width), static_cast<float>(view.logical_height)};
  return fit_screen(view.logical_width, view.logical_height, design);
}

Projection::Projection(const View& view, Vec2 camera, const Screen& screen)
    : camera_(camera),
      half_width_(screen.size.x / 2),
      half_height_(screen.size.y / 2),
      pixels_per_unit_(screen.design.y / view.height) {
  // What the screen has beyond the laid-out rectangle, on each side.
  const float spare_x = (screen.size.x - screen.design.x) / 2;
  const float spare_y = (screen.size.y - screen.design.y) / 2;
  shift_x_[0] = screen.safe.left - spare_x;
  shift_x_[1] = 0;
  shift_x_[2] = spare_x - screen.safe.right;
  shift_y_[0] = screen.safe.bottom - spare_y;
  shift_y_[1] = 0;
  shift_y_[2] = spare_y - screen.safe.top;
}

}  // namespace boingy::frontend
