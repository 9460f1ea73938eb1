/*
 * Moves a scene between title, run and pause by showing and hiding the objects wired to its
 * fields, while the pause and continue operations also write the global time scale.
 */
#include "menus/pause_now.h"

#include "menus/time_scale.h"

namespace boingy {

void PauseNow::describe(Describe<PauseNow>& d) {
  using P = PauseNow;
  BOINGY_FIELD(d, PauseGameB);
  BOINGY_FIELD(d, Shop);
  BOINGY_FIELD(d, DontPauseGame);
  BOINGY_FIELD(d, S);
  BOINGY_FIELD(d, Block);
  BOINGY_FIELD(d, Block2);
  BOINGY_FIELD(d, Undercover);
  BOINGY_FIELD(d, LOGO);
  BOINGY_FIELD(d, Block3);
  d.op("StartGame", &P::StartGame).op("PauseGame", &P::PauseGame).op("ContinueGame", &P::ContinueGame);
}

void PauseNow::StartGame() {
  DontPauseGame->show();
  S->hide();
  Block->hide();
  Block2->hide();
  Undercover->hide();
  Shop->hide();
  LOGO->hide();
  Block3->hide();
}

void PauseNow::PauseGame() {
  services().set_time_scale(time_scale::kFrozen);
  PauseGameB->show();
  DontPauseGame->hide();
}

void PauseNow::ContinueGame() {
  // Writes 1 outright: PauseGame keeps no earlier scale, so any other value would not come back.
  services().set_time_scale(time_scale::kNormal);
  PauseGameB->hide();
  DontPauseGame->show();
}

}  // namespace boingy
