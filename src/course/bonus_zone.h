#pragma once

#include "scene/component.h"
#include "scene/component_type.h"

namespace boingy {

// The bonus zone: two coins, sent to "Camera" and not stored until the next save of any sender.
class BonusZone final : public Component {
 public:
  static void describe(Describe<BonusZone>&) {}

  void on_zone_enter(const Collider&) override;
};

}  // namespace boingy
