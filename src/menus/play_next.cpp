#include "menus/play_next.h"

#include <array>
#include <span>

namespace boingy {

namespace {
struct NamedField {
  const char* name;
  Ref<Object> PlayNext::*member;
};

// Each list in declaration order, which is also the order Onclick shows or hides them in: an
// empty field leaves the objects before it done.
constexpr std::array<NamedField, 26> kCourseCoins{{
    {"Coin1", &PlayNext::Coin1},
    {"Coin2", &PlayNext::Coin2},
    {"Coin3", &PlayNext::Coin3},
    {"Coin4", &PlayNext::Coin4},
    {"Coin5", &PlayNext::Coin5},
    {"Coin6", &PlayNext::Coin6},
    {"Coin7", &PlayNext::Coin7},
    {"Coin8", &PlayNext::Coin8},
    {"Coin9", &PlayNext::Coin9},
    {"Coin0", &PlayNext::Coin0},
    {"Coin00", &PlayNext::Coin00},
    {"Coin000", &PlayNext::Coin000},
    {"Coin0000", &PlayNext::Coin0000},
    {"Coin00000", &PlayNext::Coin00000},
    {"Coin000000", &PlayNext::Coin000000},
    {"Coin0000000", &PlayNext::Coin0000000},
    {"Coin00000000", &PlayNext::Coin00000000},
    {"Coin000000000", &PlayNext::Coin000000000},
    {"Coin11", &PlayNext::Coin11},
    {"Coin111", &PlayNext::Coin111},
    {"Coin1111", &PlayNext::Coin1111},
    {"Coin11111", &PlayNext::Coin11111},
    {"Coin111111", &PlayNext::Coin111111},
    {"Coin1111111", &PlayNext::Coin1111111},
    {"Coin11111111", &PlayNext::Coin11111111},
    {"Coin111111111", &PlayNext::Coin111111111},
}};

constexpr std::array<NamedField, 9> kFloorBanners{{
    {"FinishedFloor1", &PlayNext::FinishedFloor1},
    {"FinishedFloor2", &PlayNext::FinishedFloor2},
    {"FinishedFloor3", &PlayNext::FinishedFloor3},
    {"FinishedFloor4", &PlayNext::FinishedFloor4},
    {"FinishedFloor5", &PlayNext::FinishedFloor5},
    {"FinishedFloor6", &PlayNext::FinishedFloor6},
    {"FinishedFloor7", &PlayNext::FinishedFloor7},
    {"FinishedFloor8", &PlayNext::FinishedFloor8},
    {"FinishedFloor9", &PlayNext::FinishedFloor9},
}};

constexpr std::array<NamedField, 16> kCastleCoins{{
    {"CoinsCastle1", &PlayNext::CoinsCastle1},
    {"CoinsCastle2", &PlayNext::CoinsCastle2},
    {"CoinsCastle3", &PlayNext::CoinsCastle3},
    {"CoinsCastle4", &PlayNext::CoinsCastle4},
    {"CoinsCastle5", &PlayNext::CoinsCastle5},
    {"CoinsCastle6", &PlayNext::CoinsCastle6},
    {"CoinsCastle7", &PlayNext::CoinsCastle7},
    {"CoinsCastle8", &PlayNext::CoinsCastle8},
    {"CoinsCastle9", &PlayNext::CoinsCastle9},
    {"CoinsCastle10", &PlayNext::CoinsCastle10},
    {"CoinsCastle11", &PlayNext::CoinsCastle11},
    {"CoinsCastle12", &PlayNext::CoinsCastle12},
    {"CoinsCastle13", &PlayNext::CoinsCastle13},
    {"CoinsCastle14", &PlayNext::CoinsCastle14},
    {"CoinsCastle15", &PlayNext::CoinsCastle15},
    {"CoinsCastle16", &PlayNext::CoinsCastle16},
}};

void describe_fields(Describe<PlayNext>& d, std::span<const NamedField> fields) {
  for (const NamedField& f : fields) d.field(f.name, f.member);
}

void set_shown(PlayNext& play_next, std::span<const NamedField> fields, bool shown) {
  for (const NamedField& f : fields) (play_next.*f.member)->set_shown(shown);
}
}  // namespace

void PlayNext::describe(Describe<PlayNext>& d) {
  using P = PlayNext;
  d.field("UnderCover", &P::UnderCover)
      .field("thisButton", &P::thisButton)
      .field("play", &P::play)
      .field("Coins", &P::Coins)
      .field("Shop", &P::Shop)
      .field("CoinsRespawn", &P::CoinsRespawn);
  describe_fields(d, kCourseCoins);
  describe_fields(d, kFloorBanners);
  d.field("Login", &P::Login);
  describe_fields(d, kCastleCoins);
  d.op("Onclick", &P::Onclick);
}

void PlayNext::Onclick() {
  thisButton->hide();
  play->show();
  Coins->hide();
  CoinsRespawn->show();
  set_shown(*this, kCourseCoins, true);
  set_shown(*this, kFloorBanners, false);
  UnderCover->show();
  Shop->show();
  Login->show();
  set_shown(*this, kCastleCoins, true);
}

}  // namespace boingy
