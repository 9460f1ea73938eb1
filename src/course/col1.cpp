/*
 * Each zone entry shows one object before hiding the other, keeping no record of earlier entries.
 */
#include "course/col1.h"

namespace boingy {

void Col1::describe(Describe<Col1>& d) {
  BOINGY_FIELD(d, blocks);
  BOINGY_FIELD(d, lastBlocks);
}

void Col1::on_zone_enter(const Collider&) {
  blocks->show();
  lastBlocks->hide();
}

}  // namespace boingy
