/*
 * Flips the sound button's flag: 0 becomes 1, any other value 0.
 */
#include "menus/sound_switch.h"

namespace boingy {

void SoundSwitch::describe(Describe<SoundSwitch>& d) {
  d.field("Off", &SoundSwitch::Off).op("Toggle", &SoundSwitch::Toggle);
}

void SoundSwitch::Toggle() {
  Off = Off != 0 ? 0 : 1;
}

}  // namespace boingy
