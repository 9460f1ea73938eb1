/*
 * Binds the record's members to scene names and moves them between memory and the preference
 * store. Loading and the full save both walk kSavedKeys through member pointers, so a new stored
 * field needs a row there besides its member and its line in describe. The balance can also be
 * written alone, as charge_upgrade does after taking its price.
 */
#include "progress/record/record.h"

#include "progress/record/saved_keys.h"

namespace boingy {

namespace {
// Must equal the key of the coins row in kSavedKeys; otherwise load would not read back a balance
// that store_coins wrote.
constexpr const char* kCoinsKey = "Coins";
}  // namespace

void Record::describe(Describe<Record>& d) {
  BOINGY_FIELD(d, SkyBoingy);
  BOINGY_FIELD(d, PilotBoingy);
  BOINGY_FIELD(d, BunnyBoingy);
  BOINGY_FIELD(d, InvisibleBoingy);
  BOINGY_FIELD(d, PrinterBoingy);
  BOINGY_FIELD(d, BirdBoingy);
  BOINGY_FIELD(d, PencilBoingy);
  BOINGY_FIELD(d, ShoeBoingy);
  BOINGY_FIELD(d, BookBoingy);
  BOINGY_FIELD(d, BreadBoingy);
  BOINGY_FIELD(d, PizzaBoingy);
  BOINGY_FIELD(d, FlowerBoingy);
  BOINGY_FIELD(d, coins);
  BOINGY_FIELD(d, thisSesion);
  BOINGY_FIELD(d, Grumpy);
  BOINGY_FIELD(d, GrumpyBlue);
  BOINGY_FIELD(d, GrumpyYellow);
  BOINGY_FIELD(d, BoingyCrying);
  BOINGY_FIELD(d, GrumpyCrying);
  BOINGY_FIELD(d, MadBoingy);
  BOINGY_FIELD(d, GoldBoingy);
  BOINGY_FIELD(d, catBoingy);
  BOINGY_FIELD(d, cryingYellowGrumpy);
  BOINGY_FIELD(d, cryingMadBoingy);
  BOINGY_FIELD(d, cryingCatBoingy);
  BOINGY_FIELD(d, SilverBoingy);
  BOINGY_FIELD(d, UnknownBoingy);
  BOINGY_FIELD(d, TvBoingy);
  BOINGY_FIELD(d, PhoneBoingy);
  // The scene's names for the two artefact counters: the second counts speed artefacts.
  d.field("JumpArtefact1", &Record::jump_artefacts);
  d.field("JumpArtefact2", &Record::speed_artefacts);
  BOINGY_FIELD(d, cryingBlueGrumpy);
  BOINGY_FIELD(d, SantaBoingy);
  BOINGY_FIELD(d, GingerbreadBoingy);
  BOINGY_FIELD(d, ChristmassTreeBoingy);
  BOINGY_FIELD(d, SizeUpgradePlus1);
  BOINGY_FIELD(d, SizeUpgradeMinus1);
  BOINGY_FIELD(d, SizeMore);
  BOINGY_FIELD(d, SizeLess);
  BOINGY_FIELD(d, CastleTheme);
  BOINGY_FIELD(d, Cheat1);
  BOINGY_FIELD(d, Cheat2);
  BOINGY_FIELD(d, Cheat3);
  BOINGY_FIELD(d, Cheat4);
}

void Record::load(Store& store) {
  for (const SavedKey& row : kSavedKeys) this->*row.field = store.get_int(row.key, this->*row.field);
}

void Record::save(Store& store) const {
  for (const SavedKey& row : kSavedKeys) {
    // An unmarked row is skipped and its stored value stays as it was: a SkyBoingy raised only in
    // memory does not reach the store here.
    if (row.in_full_save) store.set_int(row.key, this->*row.field);
  }
}

void Record::store_coins(Store& store) const {
  store.set_int(kCoinsKey, coins);
}

}  // namespace boingy
