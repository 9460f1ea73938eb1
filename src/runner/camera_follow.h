#pragma once

#include "scene/component.h"
#include "scene/component_type.h"
#include "scene/ref.h"
#include "scene/types.h"

namespace boingy {

// Trails the camera's object after `target` (the hero): every physics step it moves part of the way
// toward him in the plane, plus `offset`, so the view lags behind him and catches up smoothly.
class CameraFollow final : public Component {
 public:
  static void describe(Describe<CameraFollow>& d);

  // 15 times the distance to the target in the plane, as of the last step.
  float interpVelocity = 0;
  Ref<Object> target;
  Vec3 offset;

  void fixed_update() override;

 private:
  // The intermediate point of the last step.
  Vec3 targetPos;
};

}  // namespace boingy
