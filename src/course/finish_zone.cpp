/*
 * Answers an entry with three messages in order: hero's move, reward, save request.
 */
#include "course/finish_zone.h"

#include "scene/addressees.h"

namespace boingy {

void FinishZone::on_zone_enter(const Collider&) {
  send(addressee::kHero, row_.floor_message);
  send(addressee::kKeeper, row_.coin_message);
  send(addressee::kKeeper, addressee::kSave);
}

}  // namespace boingy
