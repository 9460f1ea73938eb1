#pragma once

#include <array>

#include "scene/component.h"
#include "scene/component_type.h"

namespace boingy {

// A fall or an enemy: which checkpoint message it sends the hero.
struct HazardRow {
  const char* type;
  const char* message;  // to "Boingy"
};

inline constexpr std::array<HazardRow, 4> kHazardZones{{
    {"FallDown", "Fail"},
    {"GrumpyScript", "Fail"},
    {"FallDownCastle", "Fail2"},
    {"Grumpy2", "Fail2"},
}};

// Ends the run without a reward. It stores after the move, so whatever the keeper gained since
// its last save (bonus coins, artefacts) is kept.
class HazardZone final : public Component {
 public:
  explicit HazardZone(const HazardRow& row) : row_(row) {}
  static void describe(Describe<HazardZone>&) {}

  void on_zone_enter(const Collider&) override;

 private:
  const HazardRow& row_;
};

}  // namespace boingy
