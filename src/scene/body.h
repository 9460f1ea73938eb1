#pragma once

#include "scene/types.h"

namespace boingy {

// The 2D body of a scene object, as components see it.
class Body {
 public:
  virtual ~Body() = default;
  // World units per second.
  virtual Vec2 velocity() const = 0;
  virtual void set_velocity(Vec2 v) = 0;
};

}  // namespace boingy
