/*
 * Adds the menu components to the registry, each under a string spelled like its class; renaming a
 * class in C++ does not change the name it is registered under.
 */
#include "menus/components.h"

#include "menus/pause.h"
#include "menus/pause_now.h"
#include "menus/play_next.h"
#include "menus/resume/resume_countdown.h"
#include "menus/run_record/run_record.h"
#include "menus/save_fonts.h"
#include "menus/sound_switch.h"

namespace boingy {

void register_menus_components(Registry& registry) {
  registry.add<PauseNow>("PauseNow");
  registry.add<Pause>("Pause");
  registry.add<PlayNext>("PlayNext");
  registry.add<SaveFonts>("SaveFonts");
  registry.add<ResumeCountdown>("ResumeCountdown");
  registry.add<RunRecord>("RunRecord");
  registry.add<SoundSwitch>("SoundSwitch");
}

}  // namespace boingy
