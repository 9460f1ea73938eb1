#include "runner/artefact_pickup.h"

#include "scene/addressees.h"
#include "scene/object.h"

namespace boingy {

void ArtefactPickup::describe(Describe<ArtefactPickup>& d) {
  BOINGY_FIELD(d, thisa);
}

// Counted before hidden: without a keeper to count it, the artefact stays to be taken later.
void ArtefactPickup::on_zone_enter(const Collider&) {
  send(addressee::kKeeper, count_message_);
  thisa->hide();
}

}  // namespace boingy
