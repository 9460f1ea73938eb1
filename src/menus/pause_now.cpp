#include "menus/pause_now.h"

#include "menus/time_scale.h"

namespace boingy {

void PauseNow::describe(Describe<PauseNow>& d) {
  using P = PauseNow;
  d.field("PauseGameB", &P::PauseGameB)
      .field("Shop", &P::Shop)
      .field("DontPauseGame", &P::DontPauseGame)
      .field("S", &P::S)
      .field("Block", &P::Block)
      .field("Block2", &P::Block2)
      .field("Undercover", &P::Undercover)
      .field("LOGO", &P::LOGO)
      .field("Block3", &P::Block3);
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
  services().set_time_scale(time_scale::kNormal);
  PauseGameB->hide();
  DontPauseGame->show();
}

}  // namespace boingy
