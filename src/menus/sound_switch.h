#pragma once

#include <cstdint>

#include "scene/component.h"
#include "scene/component_type.h"

namespace boingy {

// The sound on/off button's state, for the scene to draw (a look's "while" on `Off`) and for the
// front end to follow: the scene's view names this field as its "sound", and the window plays
// sound while it is 0. The front end sets it at start from what the player chose last, and keeps
// what a press makes of it. Nothing of the progress keeper is touched.
class SoundSwitch final : public Component {
 public:
  static void describe(Describe<SoundSwitch>& d);

  std::int32_t Off = 0;

 private:
  void Toggle();
};

}  // namespace boingy
