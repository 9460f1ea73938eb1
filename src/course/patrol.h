#pragma once

#include "scene/component.h"
#include "scene/component_type.h"
#include "scene/ref.h"
#include "scene/types.h"

namespace boingy {

// An enemy that paces to and fro. It waits at its home (where the scene puts it) until the hero
// comes within `wake` metres of it, to either side; then it walks `reach` metres towards the start
// of the course and back at `speed`, again and again, for as long as he stays that near. Once he
// is further (past it, or sent back to a start) it is home again, waiting. Its moves follow the
// hero's run, not the clock, so every run at a given speed meets it in the same place; keep
// `wake` less than the distance from the view's edge, so that the jump home is never seen.
// Put it on the enemy's zone object, which needs a kinematic body so that its moves are tracked.
class Patrol final : public Component {
 public:
  static void describe(Describe<Patrol>& d);

  Ref<Object> hero;    // whose distance wakes it: "Boingy"
  float reach = 2.0f;  // metres walked from home before turning
  float speed = 1.5f;  // metres per second
  float wake = 8.0f;   // metres

  void start() override;
  void fixed_update() override;

 private:
  Vec3 home_{};
  bool awake = false;
  float walked = 0;  // metres walked since it woke
};

}  // namespace boingy
