#pragma once

#include "scene/component.h"
#include "scene/component_type.h"
#include "scene/ref.h"

namespace boingy {

// Puts the course back in order after a run has ended and brings back the menu controls.
class PlayNext final : public Component {
 public:
  static void describe(Describe<PlayNext>& d);

  Ref<Object> UnderCover;
  Ref<Object> thisButton;  // the play-next button itself
  Ref<Object> play;
  Ref<Object> Coins;
  Ref<Object> Shop;
  Ref<Object> CoinsRespawn;
  // Coin objects, which the coin pickups hide when taken.
  Ref<Object> Coin1;
  Ref<Object> Coin2;
  Ref<Object> Coin3;
  Ref<Object> Coin4;
  Ref<Object> Coin5;
  Ref<Object> Coin6;
  Ref<Object> Coin7;
  Ref<Object> Coin8;
  Ref<Object> Coin9;
  Ref<Object> Coin0;
  Ref<Object> Coin00;
  Ref<Object> Coin000;
  Ref<Object> Coin0000;
  Ref<Object> Coin00000;
  Ref<Object> Coin000000;
  Ref<Object> Coin0000000;
  Ref<Object> Coin00000000;
  Ref<Object> Coin000000000;
  Ref<Object> Coin11;
  Ref<Object> Coin111;
  Ref<Object> Coin1111;
  Ref<Object> Coin11111;
  Ref<Object> Coin111111;
  Ref<Object> Coin1111111;
  Ref<Object> Coin11111111;
  Ref<Object> Coin111111111;
  // The floor banners shown when a floor is finished.
  Ref<Object> FinishedFloor1;
  Ref<Object> FinishedFloor2;
  Ref<Object> FinishedFloor3;
  Ref<Object> FinishedFloor4;
  Ref<Object> FinishedFloor5;
  Ref<Object> FinishedFloor6;
  Ref<Object> FinishedFloor7;
  Ref<Object> FinishedFloor8;
  Ref<Object> FinishedFloor9;
  Ref<Object> Login;
  // The coin objects of the castle course.
  Ref<Object> CoinsCastle1;
  Ref<Object> CoinsCastle2;
  Ref<Object> CoinsCastle3;
  Ref<Object> CoinsCastle4;
  Ref<Object> CoinsCastle5;
  Ref<Object> CoinsCastle6;
  Ref<Object> CoinsCastle7;
  Ref<Object> CoinsCastle8;
  Ref<Object> CoinsCastle9;
  Ref<Object> CoinsCastle10;
  Ref<Object> CoinsCastle11;
  Ref<Object> CoinsCastle12;
  Ref<Object> CoinsCastle13;
  Ref<Object> CoinsCastle14;
  Ref<Object> CoinsCastle15;
  Ref<Object> CoinsCastle16;

  // Changes neither the time scale nor the balance or the play counter.
  void Onclick();
};

}  // namespace boingy
