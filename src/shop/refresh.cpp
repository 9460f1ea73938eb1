#include "shop/refresh.h"

#include "scene/object.h"
#include "shop/refresh_rules.h"

namespace boingy {

namespace {

void show_castle_buttons(const Record& record, SizeAndCastle& castle) {
  // Any value but 0 and 1 leaves both as they are.
  if (record.CastleTheme == 0) {
    castle.BuyCastleThemeButton->show();
    castle.EnterCastleThemeButton->hide();
  } else if (record.CastleTheme == 1) {
    castle.BuyCastleThemeButton->hide();
    castle.EnterCastleThemeButton->show();
  }
}

// The rules overlap and later ones overrule earlier ones; they are kept one by one, in order, so
// that the states they leave alone (two upgrades at normal size) stay as they were.
void show_size_signs(const Record& record, SizeAndCastle& size) {
  const std::int32_t p = record.SizeUpgradePlus1, q = record.SizeUpgradeMinus1, m = record.SizeMore, l = record.SizeLess;
  if (m == 1) size.PlusSign->show();
  if (l == 1) size.MinusSign->show();
  if (p == 0) size.PlusSign->hide();
  if (q == 0) size.MinusSign->hide();
  if (p == 1 && m == 0) size.PlusSign->show();
  if (p == 1 && m == 1) size.PlusSign->hide();
  if (m == 2) size.PlusSign->hide();
  if (q == 1 && l == 0) size.MinusSign->show();
  if (q == 1 && l == 1) size.MinusSign->hide();
  if (l == 2) size.MinusSign->hide();
  if (p == 2) size.SpeedPlus->hide();
  if (q == 2) size.SpeedMinus->hide();
  if (m == 1) size.MinusSign->show();
  if (m == 2) size.MinusSign->show();
  if (l == 1) size.PlusSign->show();
  if (l == 2) {
    size.PlusSign->show();
    size.MinusSign->hide();
  }
  if (m == 2) size.PlusSign->hide();
}

// One direction's images: `one` at one step, `two` at two; at normal size `one` is hidden and
// `two` left as it is.
void show_size_image(std::int32_t steps, const Ref<Object>& one, const Ref<Object>& two) {
  if (steps == 0) one->hide();
  if (steps == 1) {
    two->hide();
    one->show();
  }
  if (steps == 2) {
    one->hide();
    two->show();
  }
}

void show_size_images(const Record& record, SizeAndCastle& size) {
  show_size_image(record.SizeMore, size.Imm1, size.Imm2);
  show_size_image(record.SizeLess, size.Iml1, size.Iml2);
}

void clamp_owned(Record& record) {
  for (auto owned : refresh::kClamped) {
    if (record.*owned >= 2) record.*owned = 1;
  }
}

void show_bundle_offers(const Record& record, Offers& offers) {
  // Summed wide: counters are loaded unchecked, and six of them can overflow 32 bits.
  std::int64_t first = 0;
  for (auto owned : refresh::kFirstBundle) {
    if (record.*owned == 1) offers.BuyDay13to20->hide();
    first += record.*owned;
  }
  if (first == 0) offers.BuyDay13to20->show();
  std::int64_t second = 0;
  for (auto owned : refresh::kSecondBundle) second += record.*owned;
  if (second == 0) offers.BuyDay21to33->show();
  for (auto owned : refresh::kSecondBundleTakenBy) {
    if (record.*owned == 1) offers.BuyDay21to33->hide();
  }
}

// Only a counter of exactly 1 counts as owned here; a skin's switch button ends the frame shown
// exactly when its cover is not worn.
void show_skin_buttons(const Record& record, Wardrobe& wardrobe, Offers& offers) {
  for (const refresh::SkinWithOffer& row : refresh::kFirstSkins) {
    if (record.*row.skin.owned != 1) continue;
    (offers.*row.buy_button)->hide();
    Object& switch_button = *(wardrobe.*row.skin.switch_button);
    switch_button.show();
    if ((wardrobe.*row.skin.cover)->shown()) switch_button.hide();
  }
  for (const Skin& skin : refresh::kOtherSkins) {
    if (record.*skin.owned != 1) continue;
    Object& switch_button = *(wardrobe.*skin.switch_button);
    switch_button.show();
    if ((wardrobe.*skin.cover)->shown()) {
      switch_button.hide();
      wardrobe.switchBoingyButton->show();
    }
  }
  for (const refresh::OwnedOffer& row : refresh::kOwnedOffers) {
    if (record.*row.owned == 1) (offers.*row.buy_button)->hide();
  }
}

}  // namespace

// Stateless on purpose: every rule is applied again each frame from the fields as they are, so
// whatever a button press changed is in line by the next frame. An empty field ends the frame's
// refresh at its step; the next frame starts again from the top.
void refresh_shop(const RefreshedParts& parts, const Calendar& calendar) {
  Record& record = parts.record;
  parts.promo_codes.capture();
  show_castle_buttons(record, parts.size_and_castle);
  show_size_signs(record, parts.size_and_castle);
  show_size_images(record, parts.size_and_castle);
  const Date date = parts.dated_offers.read_date(calendar);
  clamp_owned(record);
  parts.dated_offers.show_offer(date);
  parts.labels.show(record);
  show_bundle_offers(record, parts.offers);
  show_skin_buttons(record, parts.wardrobe, parts.offers);
}

}  // namespace boingy
