#pragma once

#include "progress/record/record.h"
#include "scene/component_type.h"
#include "scene/ref.h"
#include "scene/services.h"
#include "shop/wardrobe/wardrobe.h"

namespace boingy {

struct Purchase;

// The buy buttons, one per offer, in the order of the purchase table (purchases.h).
struct Offers {
  static void describe(Describe<Offers>& d);

  Ref<Object> BuyGoldBoingy;
  Ref<Object> BuyCatBoingy;
  Ref<Object> BuyYellowCryingBoingy;
  Ref<Object> BuyCryingMadBoingy;
  Ref<Object> BuyMadBoingyL;
  Ref<Object> BuyDay6;
  Ref<Object> BuyDay7;
  Ref<Object> BuyDay8;
  Ref<Object> BuyDay9;
  Ref<Object> BuyDay10;
  Ref<Object> BuyDay11;
  Ref<Object> BuyDay12;
  Ref<Object> BuyDay13to20;
  Ref<Object> BuyDay21to33;
  Ref<Object> BuyDay1a;
  Ref<Object> BuyDay2a;
  Ref<Object> BuyDay3a;
  Ref<Object> BuyDay4a;
  Ref<Object> BuyDay5a;
  Ref<Object> BuyDay6a;
  Ref<Object> BuyDay7a;
  Ref<Object> BuyDay8a;
  Ref<Object> BuyDay9a;
  Ref<Object> BuyDay10a;
  Ref<Object> BuyDay11a;
  Ref<Object> BuyDay12a;
  Ref<Object> BuyButtonGrumpy;
  Ref<Object> BuyButtonBlueGrumpy;
  Ref<Object> BuyButtonYellowGrumpy;
  Ref<Object> BuyButtonCryingBoingy;
  Ref<Object> BuyCryingGrumpy;
  Ref<Object> BuyMadBoingy;

  // An offer's buy operation: every purchase runs these same steps; the rows differ only in data.
  void buy(const Purchase& offer, Record& record, Wardrobe& wardrobe, Services& services);
};

}  // namespace boingy
