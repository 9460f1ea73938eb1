#pragma once

#include <cstdint>
#include <optional>

#include "scene/assert.h"

namespace boingy {

// The first step of every operation that sells something, before it takes or changes anything.
// A sale of which everything is owned in full already (the castle bought, a level count at its
// top, the size steps at two, every skin of an offer) takes nothing and changes nothing: a button
// pressed twice in one frame (two fingers, a slow frame) then sells once, no count passes its top,
// and a second offer of a skin owned does not charge for it. Otherwise, with a price, the balance
// must cover it and the price is taken. `balance` is null where the price is taken by another
// operation that this one asks for. Returns whether the sale goes on.
inline bool open_sale(bool owned_in_full, std::int32_t* balance = nullptr, std::optional<std::int32_t> price = std::nullopt) {
  if (owned_in_full) return false;
  if (balance == nullptr || !price) return true;
  // Prices are the shop's own constants: a sale never pays.
  BOINGY_ASSERT(*price >= 0);
  if (*balance < *price) return false;
  *balance -= *price;
  return true;
}

}  // namespace boingy
