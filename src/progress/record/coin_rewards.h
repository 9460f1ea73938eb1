#pragma once

#include <array>
#include <cstdint>

namespace boingy {

// An operation of the progress keeper that adds a fixed amount to the balance.
struct CoinReward {
  const char* operation;
  std::int32_t coins;
};

// The pickups: a coin, and a bonus zone's star. Each also counts for the play counter.
inline constexpr std::array<CoinReward, 2> kPickupRewards{{
    {"Coin", 1},
    {"Bonus", 2},
}};

// The finish zone of floor N of either course sends the N-th message. The steps are uneven on
// purpose (floor 6 pays 8, floor 9 pays 15), and the first is spelled out.
inline constexpr std::array<CoinReward, 9> kFloorRewards{{
    {"FloorOneCoins", 2},
    {"Floor2Coins", 3},
    {"Floor3Coins", 4},
    {"Floor4Coins", 5},
    {"Floor5Coins", 6},
    {"Floor6Coins", 8},
    {"Floor7Coins", 9},
    {"Floor8Coins", 10},
    {"Floor9Coins", 15},
}};

// Coin packs bound to shop controls; each stores the balance at once.
inline constexpr std::array<CoinReward, 4> kCoinPacks{{
    {"onehundredinappPurchase", 500},
    {"twohundredinappPurchase", 1000},
    {"threehundredinappPurchase", 2500},
    {"fourhundredinappPurchase", 5000},
}};

}  // namespace boingy
