/*
 * Ties the course's component classes to the type names under which scenes ask for them. The two
 * row tables give several names to one class.
 */
#include "course/components.h"

#include <memory>

#include "course/bonus_zone.h"
#include "course/coin_collect.h"
#include "course/crumble.h"
#include "course/finish_zone.h"
#include "course/hazard_zone.h"
#include "course/patrol.h"
#include "course/scenery_toggle.h"
#include "course/stuck_guard.h"
#include "course/teleporting.h"

namespace boingy {

void register_course_components(Registry& registry) {
  registry.add<Teleporting>("Teleporting");
  // The eighteen finish zones and the four hazards are one class each, told apart by their row.
  for (const FinishRow& row : kFinishZones) {
    // The factory and the zone it makes both keep a reference to the row, which holds because the
    // table has static storage; a temporary copy would dangle.
    registry.add<FinishZone>(row.type, [&row] { return std::make_unique<FinishZone>(row); });
  }
  for (const HazardRow& row : kHazardZones) {
    registry.add<HazardZone>(row.type, [&row] { return std::make_unique<HazardZone>(row); });
  }
  registry.add<CoinCollect>("CoinCollect");
  registry.add<BonusZone>("Conus");
  registry.add<SceneryToggle>("Col1");
  registry.add<StuckGuard>("StuckGuard");
  registry.add<Patrol>("Patrol");
  registry.add<Crumble>("Crumble");
}

}  // namespace boingy
