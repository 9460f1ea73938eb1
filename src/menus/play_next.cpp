/*
 * Binds the course's objects to the scene's fields and, on Onclick, shows or hides them in a fixed
 * order. The coins named by a repeated digit go through one table of member pointers, which both
 * describe and Onclick walk, so a coin added to the table is registered and shown alike.
 */
#include "menus/play_next.h"

#include <array>
#include <cstddef>

namespace boingy {

namespace {
using P = PlayNext;

// Declaration order, which is also the order Onclick shows them in, after Coin1 … Coin9: an empty
// field leaves the objects before it done.
constexpr std::array kRepeatedDigitCoins{
    BOINGY_MEMBER(P, Coin0),         BOINGY_MEMBER(P, Coin00),     BOINGY_MEMBER(P, Coin000),     BOINGY_MEMBER(P, Coin0000),
    BOINGY_MEMBER(P, Coin00000),     BOINGY_MEMBER(P, Coin000000), BOINGY_MEMBER(P, Coin0000000), BOINGY_MEMBER(P, Coin00000000),
    BOINGY_MEMBER(P, Coin000000000), BOINGY_MEMBER(P, Coin11),     BOINGY_MEMBER(P, Coin111),     BOINGY_MEMBER(P, Coin1111),
    BOINGY_MEMBER(P, Coin11111),     BOINGY_MEMBER(P, Coin111111), BOINGY_MEMBER(P, Coin1111111), BOINGY_MEMBER(P, Coin11111111),
    BOINGY_MEMBER(P, Coin111111111),
};

// N is deduced from the argument, so the same code serves the arrays of nine and of sixteen.
template <std::size_t N>
void set_shown(std::array<Ref<Object>, N>& objects, bool shown) {
  for (Ref<Object>& object : objects) object->set_shown(shown);
}
}  // namespace

void PlayNext::describe(Describe<PlayNext>& d) {
  BOINGY_FIELD(d, UnderCover);
  BOINGY_FIELD(d, thisButton);
  BOINGY_FIELD(d, play);
  BOINGY_FIELD(d, Coins);
  BOINGY_FIELD(d, Shop);
  BOINGY_FIELD(d, CoinsRespawn);
  BOINGY_NUMBERED(d, Coin);
  d.fields(kRepeatedDigitCoins);
  BOINGY_NUMBERED(d, FinishedFloor);
  BOINGY_FIELD(d, Login);
  BOINGY_NUMBERED(d, CoinsCastle);
  d.op("Onclick", &P::Onclick);
}

void PlayNext::Onclick() {
  thisButton->hide();
  play->show();
  Coins->hide();
  CoinsRespawn->show();
  set_shown(Coin, true);
  // The table holds pointers to members, not objects; this->* picks the reference out of this
  // instance.
  for (const auto& coin : kRepeatedDigitCoins) (this->*coin.member)->show();
  set_shown(FinishedFloor, false);
  UnderCover->show();
  Shop->show();
  Login->show();
  set_shown(CoinsCastle, true);
}

}  // namespace boingy
