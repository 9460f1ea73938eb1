/*
 * Carries out one page move by setting its flags in row order.
 */
#include "shop/navigation.h"

#include "scene/object.h"

namespace boingy {

void CurrencySystem::move_page(const PageMove& move) {
  for (const PageStep& step : move.steps) (this->*step.page)->set_shown(step.show);
}

}  // namespace boingy
