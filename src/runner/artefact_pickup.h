#pragma once

#include "scene/component.h"
#include "scene/component_type.h"
#include "scene/ref.h"

namespace boingy {

// A jump or speed artefact: a zone that, when a body enters it, has the progress keeper count it
// and then hides `thisa`. Both kinds are this class; they differ only in the message they send.
class ArtefactPickup final : public Component {
 public:
  static void describe(Describe<ArtefactPickup>& d);

  // `count_message` is the keeper's handler that counts this kind; it must outlive the component.
  explicit ArtefactPickup(const char* count_message) : count_message_(count_message) {}

  Ref<Object> thisa;

  void on_zone_enter(const Collider&) override;

 private:
  const char* count_message_;
};

}  // namespace boingy
