#include "shop/size_and_castle/size_and_castle.h"

#include "scene/addressees.h"
#include "scene/assert.h"
#include "scene/object.h"
#include "scene/sale.h"
#include "shop/stored_field.h"

namespace boingy {

namespace {
constexpr std::int32_t kSizeUpgradePrice = 1000;
constexpr std::int32_t kCastlePrice = 800;
// The size steps a player can own of each kind: the signs go two steps either way.
constexpr std::int32_t kSizeSteps = 2;
}  // namespace

void SizeAndCastle::describe(Describe<SizeAndCastle>& d) {
  BOINGY_FIELD(d, BuyCastleThemeButton);
  BOINGY_FIELD(d, EnterCastleThemeButton);
  BOINGY_FIELD(d, PlusSign);
  BOINGY_FIELD(d, MinusSign);
  BOINGY_FIELD(d, SpeedPlus);
  BOINGY_FIELD(d, SpeedMinus);
  BOINGY_FIELD(d, Imm1);
  BOINGY_FIELD(d, Imm2);
  BOINGY_FIELD(d, Iml1);
  BOINGY_FIELD(d, Iml2);
  BOINGY_FIELD(d, x);
  BOINGY_FIELD(d, y);
  BOINGY_FIELD(d, z);
  BOINGY_FIELD(d, BoingyMAIN);
  BOINGY_FIELD(d, NormalMenu);
  BOINGY_FIELD(d, CastleMenu);
}

// No bound of its own: the signs are on show only where a step is allowed.
void SizeAndCastle::step_size(Record& record, std::int32_t Record::*undone, std::int32_t Record::*level, float sign) {
  const std::int32_t back = record.*undone;
  if (back < 0 || back > 2) return;
  Object& hero = *BoingyMAIN;
  hero.set_scale(hero.scale() + Vec3{x, y, z} * sign);
  if (back == 0) {
    record.*level = saturating_add(record.*level, 1);
  } else {
    record.*undone = back - 1;
  }
  BOINGY_ASSERT(record.*undone >= 0 && record.*undone <= 2);
}

void SizeAndCastle::buy_size_upgrade(Record& record, std::int32_t Record::*upgrades, Store& store) {
  if (!open_sale(record.*upgrades >= kSizeSteps, &record.coins, kSizeUpgradePrice)) return;
  record.*upgrades = saturating_add(record.*upgrades, 1);
  store_paid(record, upgrades, store);
}

void SizeAndCastle::buy_castle(Record& record, Store& store) {
  if (!open_sale(record.CastleTheme >= 1, &record.coins, kCastlePrice)) return;
  record.CastleTheme = saturating_add(record.CastleTheme, 1);
  store_paid(record, &Record::CastleTheme, store);
}

// What was bought and what it cost are stored together, the purchase first, as the direct skin
// purchases store theirs: a quit before the next save can then neither keep the coins and lose the
// purchase, nor keep the purchase and refund the coins.
void SizeAndCastle::store_paid(const Record& record, std::int32_t Record::*bought, Store& store) {
  store.set_int(stored(bought).key, record.*bought);
  record.store_coins(store);
}

// The hero is moved first, so the menus switch only once he is on the other course.
void SizeAndCastle::switch_course(Services& services, std::string_view message, bool castle) {
  services.send(addressee::kHero, message);
  NormalMenu->set_shown(castle);
  CastleMenu->set_shown(!castle);
}

}  // namespace boingy
