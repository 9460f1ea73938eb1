#pragma once

#include "scene/component.h"
#include "scene/component_type.h"

namespace boingy {

// A bare pause and continue of the time scale, for a scene that binds a control to them; nothing
// in the game calls them.
class Pause final : public Component {
 public:
  static void describe(Describe<Pause>& d);

 private:
  void PauseGame();
  void ContinueGame();
};

}  // namespace boingy
