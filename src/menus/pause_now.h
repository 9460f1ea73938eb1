#pragma once

#include "scene/component.h"
#include "scene/component_type.h"
#include "scene/ref.h"

namespace boingy {

// Starts a run from the title screen, and pauses and continues it.
class PauseNow final : public Component {
 public:
  static void describe(Describe<PauseNow>& d);

  Ref<Object> PauseGameB;  // the pause screen
  Ref<Object> Shop;
  Ref<Object> DontPauseGame;  // the pause control of a run
  Ref<Object> S;
  Ref<Object> Block;  // start blocks of the normal course
  Ref<Object> Block2;
  Ref<Object> Undercover;
  Ref<Object> LOGO;
  Ref<Object> Block3;  // start block of the castle course

  // Leaves the time scale alone: a run started from the pause screen stays frozen until
  // ContinueGame.
  void StartGame();
  void PauseGame();
  void ContinueGame();
};

}  // namespace boingy
