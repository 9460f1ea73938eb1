#pragma once

#include "scene/component.h"
#include "scene/component_type.h"
#include "scene/ref.h"

namespace boingy {

// A scenery swap: entering shows one group of objects and hides another.
class SceneryToggle final : public Component {
 public:
  static void describe(Describe<SceneryToggle>& d);

  Ref<Object> blocks;      // shown
  Ref<Object> lastBlocks;  // hidden

  void on_zone_enter(const Collider&) override;
};

}  // namespace boingy
