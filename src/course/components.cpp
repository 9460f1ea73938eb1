#include "course/components.h"

#include <memory>

#include "course/coin_collect.h"
#include "course/col1.h"
#include "course/conus.h"
#include "course/crumble.h"
#include "course/finish_zone.h"
#include "course/hazard_zone.h"
#include "course/patrol.h"
#include "course/teleporting.h"

namespace boingy {

void register_course_components(Registry& registry) {
  registry.add<Teleporting>("Teleporting");
  // The eighteen finish zones and the four hazards are one class each, told apart by their row.
  for (const FinishRow& row : kFinishZones) {
    registry.add<FinishZone>(row.type, [&row] { return std::make_unique<FinishZone>(row); });
  }
  for (const HazardRow& row : kHazardZones) {
    registry.add<HazardZone>(row.type, [&row] { return std::make_unique<HazardZone>(row); });
  }
  registry.add<CoinCollect>("CoinCollect");
  registry.add<Conus>("Conus");
  registry.add<Col1>("Col1");
  registry.add<Patrol>("Patrol");
  registry.add<Crumble>("Crumble");
}

}  // namespace boingy
