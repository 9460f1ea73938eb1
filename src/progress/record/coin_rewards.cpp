#include <string>

#include "progress/record/record.h"
#include "scene/addressees.h"
#include "scene/assert.h"
#include "scene/wiring_error.h"

namespace boingy {

namespace {
constexpr std::int32_t kUpgradePrice = 1000;
}  // namespace

void Record::collect(std::int32_t amount) {
  add_coins(amount);
  thisSesion = saturating_add(thisSesion, amount);
}

void Record::charge_upgrade(Services& services, std::string_view upgrade) {
  if (coins < kUpgradePrice) return;
  // The hero is looked for before the coins are taken: an upgrade that cannot be delivered must
  // not cost the player 1000 coins.
  if (services.find(addressee::kHero) == nullptr) {
    throw WiringError("no shown object is named \"" + std::string(addressee::kHero) + "\" to receive \"" + std::string(upgrade) +
                      "\"; no coins were taken");
  }
  coins -= kUpgradePrice;
  BOINGY_ASSERT(coins >= 0);
  services.send(addressee::kHero, upgrade);
  store_coins(services.store());
}

}  // namespace boingy
