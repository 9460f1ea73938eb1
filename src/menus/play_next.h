#pragma once

#include <array>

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
  // Coin objects, which the coin pickups hide when taken: Coin1 … Coin9, then those the scene
  // names by repeating a digit.
  std::array<Ref<Object>, 9> Coin;
  Ref<Object> Coin0, Coin00, Coin000, Coin0000, Coin00000, Coin000000, Coin0000000, Coin00000000, Coin000000000;
  Ref<Object> Coin11, Coin111, Coin1111, Coin11111, Coin111111, Coin1111111, Coin11111111, Coin111111111;
  std::array<Ref<Object>, 9> FinishedFloor;  // the floor banners shown when a floor is finished
  Ref<Object> Login;
  std::array<Ref<Object>, 16> CoinsCastle;  // the coin objects of the castle course

  // Changes neither the time scale nor the balance or the play counter.
  void Onclick();
};

}  // namespace boingy
