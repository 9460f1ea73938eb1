#include "scene/object.h"
#include "shop/stored_field.h"

namespace boingy {

namespace {
constexpr std::int32_t kSizeUpgradePrice = 1000;
constexpr std::int32_t kCastlePrice = 800;
constexpr const char* kHero = "Boingy";
}  // namespace

void CurrencySystem::SizePlus1() { step_size(&Record::SizeLess, &Record::SizeMore, 1.0f); }

void CurrencySystem::SizeMinus1() { step_size(&Record::SizeMore, &Record::SizeLess, -1.0f); }

// No bound of its own: the signs are on show only where a step is allowed.
void CurrencySystem::step_size(std::int32_t Record::*undone, std::int32_t Record::*level,
                               float sign) {
  const std::int32_t back = record.*undone;
  if (back < 0 || back > 2) return;
  Object& hero = *BoingyMAIN;
  hero.set_scale(hero.scale() + Vec3{x, y, z} * sign);
  if (back == 0) {
    record.*level = saturating_add(record.*level, 1);
  } else {
    record.*undone = back - 1;
  }
}

void CurrencySystem::BuySizeMore() { buy_size_upgrade(&Record::SizeUpgradePlus1); }

void CurrencySystem::BuySizeLess() { buy_size_upgrade(&Record::SizeUpgradeMinus1); }

// Neither the upgrade nor the charge is stored here: both wait for the next SavePlayer.
void CurrencySystem::buy_size_upgrade(std::int32_t Record::*upgrades) {
  if (record.coins < kSizeUpgradePrice) return;
  record.coins -= kSizeUpgradePrice;
  record.*upgrades = saturating_add(record.*upgrades, 1);
}

// The course is stored at once, the charge only with the next write of "Coins".
void CurrencySystem::BuyCastleTheme() {
  if (record.coins < kCastlePrice) return;
  record.coins -= kCastlePrice;
  record.CastleTheme = saturating_add(record.CastleTheme, 1);
  constexpr StoredField castle = stored(&Record::CastleTheme);
  services().store().set_int(castle.key, record.CastleTheme);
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
