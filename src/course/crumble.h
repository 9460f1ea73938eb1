#pragma once

#include "scene/component.h"
#include "scene/component_type.h"
#include "scene/ref.h"

namespace boingy {

// A platform that gives way. Its zone lies along the top of `platform`: a body landing there
// starts the count, `delay` seconds later `platform` is hidden (whatever stands on it falls), and
// `down` seconds after that it is back. Entries while the count runs change nothing. The zone
// belongs on an object of its own, not on `platform` or inside it, which would hide it too.
class Crumble final : public Component {
 public:
  static void describe(Describe<Crumble>& d);

  Ref<Object> platform;  // hidden and shown again
  float delay = 0.5f;    // seconds from the landing to the fall
  float down = 2.0f;     // seconds it stays gone

  void on_zone_enter(const Collider&) override;
  void fixed_update() override;

 private:
  float since = -1;  // seconds since the landing, or below 0 while no count runs
};

}  // namespace boingy
