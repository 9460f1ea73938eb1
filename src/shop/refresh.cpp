#include "shop/refresh_rules.h"

#include "scene/object.h"

namespace boingy {

// Stateless on purpose: every rule is applied again each frame from the fields as they are, so
// whatever a button press changed is in line by the next frame. An empty field ends the frame's
// refresh at its step; the next frame starts again from the top.
void CurrencySystem::update() {
  promo_codes.capture();
  show_castle_buttons();
  show_size_signs();
  show_size_images();
  const Date date = read_date();
  clamp_owned();
  show_dated_offer(date);
  labels.show(record);
  show_bundle_offers();
  show_skin_buttons();
}

void CurrencySystem::show_castle_buttons() {
  // Any value but 0 and 1 leaves both as they are.
  if (record.CastleTheme == 0) {
    BuyCastleThemeButton->show();
    EnterCastleThemeButton->hide();
  } else if (record.CastleTheme == 1) {
    BuyCastleThemeButton->hide();
    EnterCastleThemeButton->show();
  }
}

// The rules overlap and later ones overrule earlier ones; they are kept one by one, in order, so
// that the states they leave alone (two upgrades at normal size) stay as they were.
void CurrencySystem::show_size_signs() {
  const std::int32_t p = record.SizeUpgradePlus1, q = record.SizeUpgradeMinus1, m = record.SizeMore, l = record.SizeLess;
  if (m == 1) PlusSign->show();
  if (l == 1) MinusSign->show();
  if (p == 0) PlusSign->hide();
  if (q == 0) MinusSign->hide();
  if (p == 1 && m == 0) PlusSign->show();
  if (p == 1 && m == 1) PlusSign->hide();
  if (m == 2) PlusSign->hide();
  if (q == 1 && l == 0) MinusSign->show();
  if (q == 1 && l == 1) MinusSign->hide();
  if (l == 2) MinusSign->hide();
  if (p == 2) SpeedPlus->hide();
  if (q == 2) SpeedMinus->hide();
  if (m == 1) MinusSign->show();
  if (m == 2) MinusSign->show();
  if (l == 1) PlusSign->show();
  if (l == 2) {
    PlusSign->show();
    MinusSign->hide();
  }
  if (m == 2) PlusSign->hide();
}

void CurrencySystem::show_size_images() {
  if (record.SizeMore == 1) {
    Imm2->hide();
    Imm1->show();
  }
  if (record.SizeMore == 2) {
    Imm1->hide();
    Imm2->show();
  }
  if (record.SizeMore == 0) Imm1->hide();
  if (record.SizeLess == 0) Iml1->hide();
  if (record.SizeLess == 1) {
    Iml2->hide();
    Iml1->show();
  }
  if (record.SizeLess == 2) {
    Iml1->hide();
    Iml2->show();
  }
}

void CurrencySystem::clamp_owned() {
  for (auto owned : refresh::kClamped) {
    if (record.*owned >= 2) record.*owned = 1;
  }
}

void CurrencySystem::show_bundle_offers() {
  // Summed wide: counters are loaded unchecked, and six of them can overflow 32 bits.
  std::int64_t first = 0;
  for (auto owned : refresh::kFirstBundle) {
    if (record.*owned == 1) BuyDay13to20->hide();
    first += record.*owned;
  }
  if (first == 0) BuyDay13to20->show();
  std::int64_t second = 0;
  for (auto owned : refresh::kSecondBundle) second += record.*owned;
  if (second == 0) BuyDay21to33->show();
  for (auto owned : refresh::kSecondBundleTakenBy) {
    if (record.*owned == 1) BuyDay21to33->hide();
  }
}

// Only a counter of exactly 1 counts as owned here; a skin's switch button ends the frame shown
// exactly when its cover is not worn.
void CurrencySystem::show_skin_buttons() {
  for (const refresh::SkinWithOffer& row : refresh::kFirstSkins) {
    if (record.*row.skin.owned != 1) continue;
    (this->*row.buy_button)->hide();
    Object& switch_button = *(this->*row.skin.switch_button);
    switch_button.show();
    if ((this->*row.skin.cover)->shown()) switch_button.hide();
  }
  for (const Skin& skin : refresh::kOtherSkins) {
    if (record.*skin.owned != 1) continue;
    Object& switch_button = *(this->*skin.switch_button);
    switch_button.show();
    if ((this->*skin.cover)->shown()) {
      switch_button.hide();
      switchBoingyButton->show();
    }
  }
  for (const refresh::OwnedOffer& row : refresh::kOwnedOffers) {
    if (record.*row.owned == 1) (this->*row.buy_button)->hide();
  }
}

}  // namespace boingy
