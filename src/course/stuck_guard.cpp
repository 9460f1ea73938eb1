#include "course/stuck_guard.h"

#include <cmath>

#include "course/checkpoint_rows.h"
#include "scene/addressees.h"
#include "scene/object.h"

namespace boingy {

namespace {

// Farther than any run goes in one step: the hero was put somewhere (sent back to a start, or a
// new run started without the pause control going away), and the watch starts again from there.
constexpr float kMovedFar = 2;

float distance(Vec3 a, Vec3 b) {
  return std::hypot(a.x - b.x, a.y - b.y);
}

}  // namespace

void StuckGuard::describe(Describe<StuckGuard>& d) {
  BOINGY_FIELD(d, pause);
  BOINGY_FIELD(d, stuckNote);
  BOINGY_FIELD(d, runOverNote);
  BOINGY_FIELD(d, seconds);
  BOINGY_FIELD(d, progress);
  BOINGY_FIELD(d, stillFor, Access::Private);
  BOINGY_FIELD(d, mark, Access::Private);
}

// Physics steps stop while the world is frozen (a pause), so no time passes for the watch then.
void StuckGuard::fixed_update() {
  if (!pause->visible()) {
    watching = false;
    return;
  }
  const Vec3 at = object().position();
  if (!watching || std::abs(at.x - lastX) > kMovedFar) {
    begin_watch(at.x);
    return;
  }
  lastX = at.x;
  if (at.x >= mark + progress) {
    mark = at.x;
    stillFor = 0;
    return;
  }
  const float step = services().delta_time();
  stillFor += step;
  // Half a step of slack: a sum of float steps falls just short of the whole seconds it makes.
  if (stillFor >= seconds - step / 2) end_run();
}

// A run begins at its course's start, and a hero put somewhere is put on a course: the nearer
// start point tells which.
void StuckGuard::begin_watch(float x) {
  const Vec3 at = object().position();
  castle = distance(at, kCastleStart) < distance(at, kNormalStart);
  watching = true;
  mark = lastX = x;
  stillFor = 0;
  if (noteShown) {
    stuckNote->hide();
    runOverNote->show();
    noteShown = false;
  }
}

// As a hazard: the hero back at the start with the run-over screen, then the save; the notes last,
// so a note left unwired costs neither.
void StuckGuard::end_run() {
  watching = false;
  send(addressee::kHero, castle ? "Fail2" : "Fail");
  send(addressee::kKeeper, addressee::kSave);
  runOverNote->hide();
  stuckNote->show();
  noteShown = true;
}

}  // namespace boingy
