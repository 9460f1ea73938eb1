#pragma once

#include "progress/coin_labels/coin_labels.h"
#include "progress/promo_codes/promo_codes.h"
#include "progress/record/record.h"
#include "scene/component.h"
#include "scene/component_type.h"
#include "shop/dated_offers/dated_offers.h"
#include "shop/offers/offers.h"
#include "shop/pages/pages.h"
#include "shop/size_and_castle/size_and_castle.h"
#include "shop/wardrobe/wardrobe.h"

namespace boingy {

// The progress keeper on "MainCamera", made of parts, each a struct with its own fields and code
// in a folder of its own: the record, the coin labels and the promo codes in progress/, and the
// shop's wardrobe, offers, size and castle, dated offers and pages in shop/. It lives above both:
// the keeper registers the parts' fields as its own, under the names the scene binds, and binds
// every operation to the code of the parts it needs.
class ProgressKeeper final : public Component {
 public:
  static void describe(Describe<ProgressKeeper>& d);

  // In the order of their fields.
  Record record;
  CoinLabels labels;
  PromoCodes promo_codes;
  Wardrobe wardrobe;
  Offers offers;
  SizeAndCastle size_and_castle;
  DatedOffers dated_offers;
  Pages pages;

  // Shows the two labels, then loads the record.
  void start() override;
  // The shop refresh (shop/refresh.h).
  void update() override;
};

}  // namespace boingy
