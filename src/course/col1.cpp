#include "course/col1.h"

namespace boingy {

void Col1::describe(Describe<Col1>& d) { d.field("blocks", &Col1::blocks).field("lastBlocks", &Col1::lastBlocks); }

void Col1::on_zone_enter(const Collider&) {
  blocks->show();
  lastBlocks->hide();
}

}  // namespace boingy
