/*
 * Keeps the looks on screen in step with the skin that is worn. The references listed in describe
 * are the ones that kWardrobe's member pointers select, so put_on handles them all through the
 * catalogue and names just the default look's button itself. Control goes from the chosen row to
 * its own button and cover, then over the other rows. Owned counters are read from the record and
 * not changed here.
 */
#include "shop/wardrobe/wardrobe.h"

#include "scene/object.h"
#include "shop/wardrobe/skin_catalogue.h"

namespace boingy {

// Pairs stand in the order of kWardrobe, cover before button, so the list can be checked against
// the catalogue row by row.
void Wardrobe::describe(Describe<Wardrobe>& d) {
  BOINGY_FIELD(d, Boingy);
  BOINGY_FIELD(d, switchBoingyButton);
  BOINGY_FIELD(d, GrumpyCover);
  BOINGY_FIELD(d, switchGrumpyButton);
  BOINGY_FIELD(d, BlueGrumpy);
  BOINGY_FIELD(d, switchBlueGrumpyButton);
  BOINGY_FIELD(d, YellowGrumpy);
  BOINGY_FIELD(d, switchYellowGrumpyButton);
  BOINGY_FIELD(d, Cryingboingy);
  BOINGY_FIELD(d, switchCryingBoingyButton);
  BOINGY_FIELD(d, CryingGrumpy);
  BOINGY_FIELD(d, switchCryingGrumpyButton);
  BOINGY_FIELD(d, MadBoingyo);
  BOINGY_FIELD(d, switchMadBoingyButton);
  BOINGY_FIELD(d, GoldBoingyC);
  BOINGY_FIELD(d, SwitchGoldBoingy);
  BOINGY_FIELD(d, CatBoingyC);
  BOINGY_FIELD(d, SwitchCatBoingy);
  BOINGY_FIELD(d, CryingYellowGrumpyC);
  BOINGY_FIELD(d, SwitchCryingYellowGrumpy);
  BOINGY_FIELD(d, CryingMadBoingyC);
  BOINGY_FIELD(d, SwitchCryingMadBoingy);
  BOINGY_FIELD(d, CryingCatBoingyC);
  BOINGY_FIELD(d, SwitchCryingCatBoingy);
  BOINGY_FIELD(d, SilverBoingyC);
  BOINGY_FIELD(d, SwitchSilverBoingy);
  BOINGY_FIELD(d, UnknownBoingyC);
  BOINGY_FIELD(d, SwitchUnknownBoingy);
  BOINGY_FIELD(d, TvBoingyC);
  BOINGY_FIELD(d, SwitchTvBoingy);
  BOINGY_FIELD(d, PhoneBoingyC);
  BOINGY_FIELD(d, SwitchPhoneBoingy);
  BOINGY_FIELD(d, CryingBlueGrumpyC);
  BOINGY_FIELD(d, SwitchCryingBlueGrumpy);
  BOINGY_FIELD(d, SantaBoingyC);
  BOINGY_FIELD(d, SwitchSantaBoingy);
  BOINGY_FIELD(d, GingerbreadBoingyC);
  BOINGY_FIELD(d, SwitchGingerBreadBoingy);
  BOINGY_FIELD(d, SkyBoingyC);
  BOINGY_FIELD(d, SwitchSkyBoingy);
  BOINGY_FIELD(d, PilotBoingyC);
  BOINGY_FIELD(d, SwitchPilotBoingy);
  BOINGY_FIELD(d, BunnyBoingyC);
  BOINGY_FIELD(d, SwitchBunnyBoingy);
  BOINGY_FIELD(d, InvisibleBoingyC);
  BOINGY_FIELD(d, SwitchInvisibleBoingy);
  BOINGY_FIELD(d, PrinterBoingyC);
  BOINGY_FIELD(d, SwitchPrinterBoingy);
  BOINGY_FIELD(d, BirdBoingyC);
  BOINGY_FIELD(d, SwitchBirdBoingy);
  BOINGY_FIELD(d, PencilBoingyC);
  BOINGY_FIELD(d, SwitchPencilBoingy);
  BOINGY_FIELD(d, ShoeBoingyC);
  BOINGY_FIELD(d, SwitchShoeBoingy);
  BOINGY_FIELD(d, BookBoingyC);
  BOINGY_FIELD(d, SwitchBookBoingy);
  BOINGY_FIELD(d, BreadBoingyC);
  BOINGY_FIELD(d, SwitchBreadBoingy);
  BOINGY_FIELD(d, PizzaBoingyC);
  BOINGY_FIELD(d, SwitchPizzaBoingy);
  BOINGY_FIELD(d, FlowerBoingyC);
  BOINGY_FIELD(d, SwitchFlowerBoingy);
}

// Putting a skin on never hides another skin's switch button: an unowned skin's button is simply
// left as it was, and the worn skin is nowhere recorded but in which cover is shown.
void Wardrobe::put_on(const Skin& skin, const Record& record) {
  (this->*skin.switch_button)->hide();
  (this->*skin.cover)->show();
  // Rows are told apart by address, so `skin` must be an element of kWardrobe itself. A copy would
  // match no row, and this loop would hide the cover just shown.
  for (const Skin& other : kWardrobe) {
    if (&other != &skin) (this->*other.cover)->hide();
  }
  // The default look has no counter, so the loop below skips it and its button is shown here. When
  // the default look itself goes on, its button stays hidden.
  if (skin.owned != nullptr) switchBoingyButton->show();
  for (const Skin& other : kWardrobe) {
    // The null test must come before the counter is read, since a null member pointer cannot be
    // followed. With GoldBoingy at 1 and catBoingy at 0, putting on Grumpy shows SwitchGoldBoingy
    // and leaves SwitchCatBoingy alone.
    if (&other != &skin && other.owned != nullptr && record.*other.owned >= 1) (this->*other.switch_button)->show();
  }
}

}  // namespace boingy
