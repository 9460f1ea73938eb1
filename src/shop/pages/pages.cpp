/*
 * Lists the page references for the describer and carries out page moves over them, one flag at a
 * time.
 */
#include "shop/pages/pages.h"

#include "scene/object.h"
#include "shop/pages/page_moves.h"

namespace boingy {

void Pages::describe(Describe<Pages>& d) {
  BOINGY_FIELD(d, Play);
  BOINGY_FIELD(d, ShopButton);
  BOINGY_FIELD(d, UnderCover);
  BOINGY_FIELD(d, UnderCoverButton);
  BOINGY_FIELD(d, Shop);
  BOINGY_FIELD(d, S);
  BOINGY_FIELD(d, SizeMenu);
  BOINGY_FIELD(d, BackGround);
  BOINGY_FIELD(d, Back);
  BOINGY_FIELD(d, P4);
  BOINGY_FIELD(d, P5);
  BOINGY_FIELD(d, UnderCover2);
  BOINGY_FIELD(d, UnderCover3);
  BOINGY_FIELD(d, infoa);
  BOINGY_FIELD(d, NEC);
  BOINGY_FIELD(d, B);
  BOINGY_FIELD(d, im1);
  BOINGY_FIELD(d, im2);
  BOINGY_FIELD(d, im3);
  BOINGY_FIELD(d, im4);
  BOINGY_FIELD(d, im5);
  BOINGY_FIELD(d, im6);
}

void Pages::move(const PageMove& move) {
  // A page the row doesn't name keeps its state: ShopOnClick hides Play but leaves UnderCover as
  // it was, though BackAction1 shows it.
  for (const PageStep& step : move.steps) (this->*step.page)->set_shown(step.show);
}

}  // namespace boingy
