#pragma once

#include "progress/record/record.h"
#include "scene/component_type.h"
#include "scene/ref.h"

namespace boingy {

struct Skin;

// The wardrobe: each skin's cover (shown = worn) and the button that puts it on, in the order of
// the skin catalogue (skin_catalogue.h), as the scene names them.
struct Wardrobe {
  static void describe(Describe<Wardrobe>& d);

  Ref<Object> Boingy, switchBoingyButton;  // the default look's cover, not the hero
  Ref<Object> GrumpyCover, switchGrumpyButton;
  Ref<Object> BlueGrumpy, switchBlueGrumpyButton;
  Ref<Object> YellowGrumpy, switchYellowGrumpyButton;
  Ref<Object> Cryingboingy, switchCryingBoingyButton;
  Ref<Object> CryingGrumpy, switchCryingGrumpyButton;
  Ref<Object> MadBoingyo, switchMadBoingyButton;
  Ref<Object> GoldBoingyC, SwitchGoldBoingy;
  Ref<Object> CatBoingyC, SwitchCatBoingy;
  Ref<Object> CryingYellowGrumpyC, SwitchCryingYellowGrumpy;
  Ref<Object> CryingMadBoingyC, SwitchCryingMadBoingy;
  Ref<Object> CryingCatBoingyC, SwitchCryingCatBoingy;
  Ref<Object> SilverBoingyC, SwitchSilverBoingy;
  Ref<Object> UnknownBoingyC, SwitchUnknownBoingy;
  Ref<Object> TvBoingyC, SwitchTvBoingy;
  Ref<Object> PhoneBoingyC, SwitchPhoneBoingy;
  Ref<Object> CryingBlueGrumpyC, SwitchCryingBlueGrumpy;
  Ref<Object> SantaBoingyC, SwitchSantaBoingy;
  Ref<Object> GingerbreadBoingyC, SwitchGingerBreadBoingy;
  Ref<Object> SkyBoingyC, SwitchSkyBoingy;
  Ref<Object> PilotBoingyC, SwitchPilotBoingy;
  Ref<Object> BunnyBoingyC, SwitchBunnyBoingy;
  Ref<Object> InvisibleBoingyC, SwitchInvisibleBoingy;
  Ref<Object> PrinterBoingyC, SwitchPrinterBoingy;
  Ref<Object> BirdBoingyC, SwitchBirdBoingy;
  Ref<Object> PencilBoingyC, SwitchPencilBoingy;
  Ref<Object> ShoeBoingyC, SwitchShoeBoingy;
  Ref<Object> BookBoingyC, SwitchBookBoingy;
  Ref<Object> BreadBoingyC, SwitchBreadBoingy;
  Ref<Object> PizzaBoingyC, SwitchPizzaBoingy;
  Ref<Object> FlowerBoingyC, SwitchFlowerBoingy;

  // A skin's switch operation: shows its cover and hides every other one.
  void put_on(const Skin& skin, const Record& record);
};

}  // namespace boingy
