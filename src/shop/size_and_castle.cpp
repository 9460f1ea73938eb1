#include "scene/object.h"
#include "shop/stored_field.h"

namespace boingy {

namespace {
constexpr std::int32_t kSizeUpgradePrice = 1000;
constexpr std::int32_t kCastlePrice = 800;
constexpr const char* kHero = "Boingy";
}  // namespace

void CurrencySystem::SizePlus1() { step_size(&CurrencySystem::SizeLess, &CurrencySystem::SizeMore, 1.0f); }

void CurrencySystem::SizeMinus1() { step_size(&CurrencySystem::SizeMore, &CurrencySystem::SizeLess, -1.0f); }

// No bound of its own: the signs are on show only where a step is allowed.
void CurrencySystem::step_size(std::int32_t CurrencySystem::*undone, std::int32_t CurrencySystem::*level,
                               float sign) {
  const std::int32_t back = this->*undone;
  if (back < 0 || back > 2) return;
  Object& hero = *BoingyMAIN;
  hero.set_scale(hero.scale() + Vec3{x, y, z} * sign);
  if (back == 0) {
    this->*level = saturating_add(this->*level, 1);
  } else {
    this->*undone = back - 1;
  }
}

void CurrencySystem::BuySizeMore() { buy_size_upgrade(&CurrencySystem::SizeUpgradePlus1); }

void CurrencySystem::BuySizeLess() { buy_size_upgrade(&CurrencySystem::SizeUpgradeMinus1); }

void CurrencySystem::buy_size_upgrade(std::int32_t CurrencySystem::*upgrades) {
  if (coins < kSizeUpgradePrice) return;
  coins -= kSizeUpgradePrice;
  this->*upgrades = saturating_add(this->*upgrades, 1);
  store_paid(upgrades);
}

void CurrencySystem::BuyCastleTheme() {
  if (coins < kCastlePrice) return;
  coins -= kCastlePrice;
  CastleTheme = saturating_add(CastleTheme, 1);
  store_paid(&CurrencySystem::CastleTheme);
}

// What was bought and what it cost are stored together, the purchase first, as the direct skin
// purchases store theirs: a quit before the next save can then neither keep the coins and lose the
// purchase, nor keep the purchase and refund the coins.
void CurrencySystem::store_paid(std::int32_t CurrencySystem::*bought) {
  services().store().set_int(stored(bought).key, this->*bought);
  store_coins();
}

void CurrencySystem::EnterCastleTheme() { switch_course("CastleTheme", true); }

void CurrencySystem::BackToNormalTheme() { switch_course("Normal", false); }

// The hero is moved first, so the menus switch only once he is on the other course.
void CurrencySystem::switch_course(std::string_view message, bool castle) {
  send(kHero, message);
  NormalMenu->set_shown(castle);
  CastleMenu->set_shown(!castle);
}

}  // namespace boingy
