#pragma once

#include "progress/coin_labels/coin_labels.h"
#include "progress/promo_codes/promo_codes.h"
#include "progress/record/record.h"
#include "scene/calendar.h"
#include "shop/dated_offers/dated_offers.h"
#include "shop/offers/offers.h"
#include "shop/size_and_castle/size_and_castle.h"
#include "shop/wardrobe/wardrobe.h"

namespace boingy {

// The parts of the progress keeper that its per-frame refresh reads and sets.
struct RefreshedParts {
  PromoCodes& promo_codes;
  CoinLabels& labels;
  Record& record;
  Wardrobe& wardrobe;
  Offers& offers;
  DatedOffers& dated_offers;
  SizeAndCastle& size_and_castle;
};

// The keeper's refresh, every frame: puts the shop's buttons, offers and labels in line with the
// record. An empty field ends it at its step (WiringError), the steps before it done.
void refresh_shop(const RefreshedParts& parts, const Calendar& calendar);

}  // namespace boingy
