#pragma once

#include "scene/component.h"
#include "scene/component_type.h"
#include "scene/ref.h"

namespace boingy {

// A coin on the course: pays one coin and vanishes until the next run shows it again.
class CoinCollect final : public Component {
 public:
  static void describe(Describe<CoinCollect>& d);

  Ref<Object> Coin;  // hidden when taken; a zone on it cannot fire again while it is hidden

  // Counted and stored before it is hidden, so the stored balance includes it; a coin that
  // cannot be paid stays in place.
  void on_zone_enter(const Collider&) override;
};

}  // namespace boingy
