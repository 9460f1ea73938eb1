#pragma once

#include "scene/component.h"
#include "scene/component_type.h"
#include "scene/ref.h"

namespace boingy {

// Ends a run that makes no headway: on the hero's object, it watches his x while the run is going
// (the pause control shown, and the world not frozen), and when it has not gone `progress` past
// its last mark for `seconds`, it ends the run as a hazard does, on the course the run started on,
// and shows its own note on the run-over screen in place of the hazard's. The coins he took stay
// his, as they are banked when taken.
class StuckGuard final : public Component {
 public:
  static void describe(Describe<StuckGuard>& d);

  Ref<Object> pause;        // the pause control: a run is going while it is shown in the scene
  Ref<Object> stuckNote;    // shown on the run-over screen when this guard ended the run
  Ref<Object> runOverNote;  // the run-over screen's note of a hazard, hidden meanwhile
  float seconds = 2;        // of play without headway
  float progress = 0.1f;    // metres to the right that count as headway

  void fixed_update() override;

 private:
  void begin_watch(float x);
  void end_run();

  bool watching = false;
  bool castle = false;  // the watch began nearer the castle start than the normal one
  float mark = 0;       // the x that the next headway is measured from
  float lastX = 0;      // the x at the previous step
  float stillFor = 0;   // seconds since the last headway
  bool noteShown = false;
};

}  // namespace boingy
