#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "scene/calendar.h"
#include "scene/component.h"
#include "scene/component_type.h"

namespace boingy {

struct Skin;
struct Purchase;
struct PageMove;

// The progress keeper on "MainCamera": the stored record (balance, owned skin counters, upgrades,
// promo-code flags), the coin rewards and charges, the coin labels, the promo codes and the social
// link; and the shop side: wardrobe, purchases, the per-frame refresh, dated offers, size and
// castle, page navigation (defined in shop/). Its fields keep the record's names, odd spellings
// included, because the scene file and the store's keys bind them.
class CurrencySystem final : public Component {
 public:
  static void describe(Describe<CurrencySystem>& d);

  // ---- the record, in declaration order ----
  std::int32_t SkyBoingy = 0;
  std::int32_t PilotBoingy = 0;
  std::int32_t BunnyBoingy = 0;
  std::int32_t InvisibleBoingy = 0;
  std::int32_t PrinterBoingy = 0;
  std::int32_t BirdBoingy = 0;
  std::int32_t PencilBoingy = 0;
  std::int32_t ShoeBoingy = 0;
  std::int32_t BookBoingy = 0;
  std::int32_t BreadBoingy = 0;
  std::int32_t PizzaBoingy = 0;
  std::int32_t FlowerBoingy = 0;
  std::int32_t coins = 0;
  // Coins from pickups and bonus zones since the last Reset; never stored.
  std::int32_t thisSesion = 0;
  std::int32_t Grumpy = 0;
  std::int32_t GrumpyBlue = 0;
  std::int32_t GrumpyYellow = 0;
  std::int32_t BoingyCrying = 0;
  std::int32_t GrumpyCrying = 0;
  std::int32_t MadBoingy = 0;
  std::int32_t GoldBoingy = 0;
  std::int32_t catBoingy = 0;
  std::int32_t cryingYellowGrumpy = 0;
  std::int32_t cryingMadBoingy = 0;
  std::int32_t cryingCatBoingy = 0;
  std::int32_t SilverBoingy = 0;
  std::int32_t UnknownBoingy = 0;
  std::int32_t TvBoingy = 0;
  std::int32_t PhoneBoingy = 0;
  std::int32_t JumpArtefact1 = 0;
  std::int32_t JumpArtefact2 = 0;
  std::int32_t cryingBlueGrumpy = 0;
  std::int32_t SantaBoingy = 0;
  std::int32_t GingerbreadBoingy = 0;
  std::int32_t ChristmassTreeBoingy = 0;
  std::int32_t SizeUpgradePlus1 = 0;
  std::int32_t SizeUpgradeMinus1 = 0;
  // Size steps applied to the hero now; never stored.
  std::int32_t SizeMore = 0;
  std::int32_t SizeLess = 0;
  std::int32_t CastleTheme = 0;
  std::int32_t Cheat1 = 0;
  std::int32_t Cheat2 = 0;
  std::int32_t Cheat3 = 0;
  std::int32_t Cheat4 = 0;

  // ---- the coin labels ----
  Ref<TextLabel> Pop;   // the play counter
  Ref<TextLabel> AllC;  // the balance

  // ---- promo codes: the code-entry field and its copies, taken every frame ----
  Ref<Object> InputField;
  std::string Cheat1Text;
  std::string Cheat2Text;
  std::string Cheat3Text;
  std::string Cheat4Text;
  std::string Cheat5Text;

  // ---- wardrobe: each skin's cover (shown = worn) and switch button, catalogue order ----
  Ref<Object> Boingy;  // the default look's cover, not the hero
  Ref<Object> switchBoingyButton;
  Ref<Object> GrumpyCover;
  Ref<Object> switchGrumpyButton;
  Ref<Object> BlueGrumpy;
  Ref<Object> switchBlueGrumpyButton;
  Ref<Object> YellowGrumpy;
  Ref<Object> switchYellowGrumpyButton;
  Ref<Object> Cryingboingy;
  Ref<Object> switchCryingBoingyButton;
  Ref<Object> CryingGrumpy;
  Ref<Object> switchCryingGrumpyButton;
  Ref<Object> MadBoingyo;
  Ref<Object> switchMadBoingyButton;
  Ref<Object> GoldBoingyC;
  Ref<Object> SwitchGoldBoingy;
  Ref<Object> CatBoingyC;
  Ref<Object> SwitchCatBoingy;
  Ref<Object> CryingYellowGrumpyC;
  Ref<Object> SwitchCryingYellowGrumpy;
  Ref<Object> CryingMadBoingyC;
  Ref<Object> SwitchCryingMadBoingy;
  Ref<Object> CryingCatBoingyC;
  Ref<Object> SwitchCryingCatBoingy;
  Ref<Object> SilverBoingyC;
  Ref<Object> SwitchSilverBoingy;
  Ref<Object> UnknownBoingyC;
  Ref<Object> SwitchUnknownBoingy;
  Ref<Object> TvBoingyC;
  Ref<Object> SwitchTvBoingy;
  Ref<Object> PhoneBoingyC;
  Ref<Object> SwitchPhoneBoingy;
  Ref<Object> CryingBlueGrumpyC;
  Ref<Object> SwitchCryingBlueGrumpy;
  Ref<Object> SantaBoingyC;
  Ref<Object> SwitchSantaBoingy;
  Ref<Object> GingerbreadBoingyC;
  Ref<Object> SwitchGingerBreadBoingy;
  Ref<Object> SkyBoingyC;
  Ref<Object> SwitchSkyBoingy;
  Ref<Object> PilotBoingyC;
  Ref<Object> SwitchPilotBoingy;
  Ref<Object> BunnyBoingyC;
  Ref<Object> SwitchBunnyBoingy;
  Ref<Object> InvisibleBoingyC;
  Ref<Object> SwitchInvisibleBoingy;
  Ref<Object> PrinterBoingyC;
  Ref<Object> SwitchPrinterBoingy;
  Ref<Object> BirdBoingyC;
  Ref<Object> SwitchBirdBoingy;
  Ref<Object> PencilBoingyC;
  Ref<Object> SwitchPencilBoingy;
  Ref<Object> ShoeBoingyC;
  Ref<Object> SwitchShoeBoingy;
  Ref<Object> BookBoingyC;
  Ref<Object> SwitchBookBoingy;
  Ref<Object> BreadBoingyC;
  Ref<Object> SwitchBreadBoingy;
  Ref<Object> PizzaBoingyC;
  Ref<Object> SwitchPizzaBoingy;
  Ref<Object> FlowerBoingyC;
  Ref<Object> SwitchFlowerBoingy;

  // ---- buy buttons, one per offer, in the order of the purchase table ----
  Ref<Object> BuyGoldBoingy;
  Ref<Object> BuyCatBoingy;
  Ref<Object> BuyYellowCryingBoingy;
  Ref<Object> BuyCryingMadBoingy;
  Ref<Object> BuyMadBoingyL;
  Ref<Object> BuyDay6;
  Ref<Object> BuyDay7;
  Ref<Object> BuyDay8;
  Ref<Object> BuyDay9;
  Ref<Object> BuyDay10;
  Ref<Object> BuyDay11;
  Ref<Object> BuyDay12;
  Ref<Object> BuyDay13to20;
  Ref<Object> BuyDay21to33;
  Ref<Object> BuyDay1a;
  Ref<Object> BuyDay2a;
  Ref<Object> BuyDay3a;
  Ref<Object> BuyDay4a;
  Ref<Object> BuyDay5a;
  Ref<Object> BuyDay6a;
  Ref<Object> BuyDay7a;
  Ref<Object> BuyDay8a;
  Ref<Object> BuyDay9a;
  Ref<Object> BuyDay10a;
  Ref<Object> BuyDay11a;
  Ref<Object> BuyDay12a;
  Ref<Object> BuyButtonGrumpy;
  Ref<Object> BuyButtonBlueGrumpy;
  Ref<Object> BuyButtonYellowGrumpy;
  Ref<Object> BuyButtonCryingBoingy;
  Ref<Object> BuyCryingGrumpy;
  Ref<Object> BuyMadBoingy;

  // ---- castle and size controls that the refresh shows and hides ----
  Ref<Object> BuyCastleThemeButton;
  Ref<Object> EnterCastleThemeButton;
  Ref<Object> PlusSign;    // carries the button of SizePlus1
  Ref<Object> MinusSign;   // carries the button of SizeMinus1
  Ref<Object> SpeedPlus;   // carries the button of BuySizeMore
  Ref<Object> SpeedMinus;  // carries the button of BuySizeLess
  Ref<Object> Imm1;        // grown by one, by two
  Ref<Object> Imm2;
  Ref<Object> Iml1;        // shrunk by one, by two
  Ref<Object> Iml2;

  // ---- dated offers: the date last read, as text, and the twenty offer objects ----
 private:
  std::string Year;
  std::string Month;
  std::string Day;

 public:
  Ref<Object> im2a;
  Ref<Object> im3a;
  Ref<Object> im4a;
  Ref<Object> im5a;
  Ref<Object> im6a;
  Ref<Object> im7a;
  Ref<Object> im8a;
  Ref<Object> im9a;
  Ref<Object> im10a;
  Ref<Object> im11a;
  Ref<Object> im21a;
  Ref<Object> im22a;
  Ref<Object> im23a;
  Ref<Object> im24a;
  Ref<Object> im25a;
  Ref<Object> im26a;
  Ref<Object> im27a;
  Ref<Object> im28a;
  Ref<Object> im29a;
  Ref<Object> im30a;

  // ---- size steps and the castle course ----
  float x = 0.1f;  // added to or taken from the hero's scale per size step
  float y = 0.1f;
  float z = 0.1f;
  Ref<Object> BoingyMAIN;  // the hero, whose scale the size steps change
  Ref<Object> NormalMenu;
  Ref<Object> CastleMenu;

  // ---- shop pages and menu screen ----
  Ref<Object> Play;
  Ref<Object> ShopButton;
  Ref<Object> UnderCover;
  Ref<Object> UnderCoverButton;
  Ref<Object> Shop;
  Ref<Object> S;
  Ref<Object> SizeMenu;
  Ref<Object> BackGround;
  Ref<Object> Back;
  Ref<Object> P4;
  Ref<Object> P5;
  Ref<Object> UnderCover2;
  Ref<Object> UnderCover3;
  Ref<Object> infoa;
  Ref<Object> NEC;
  Ref<Object> B;
  Ref<Object> im1;
  Ref<Object> im2;
  Ref<Object> im3;
  Ref<Object> im4;
  Ref<Object> im5;
  Ref<Object> im6;

  // ---- lifecycle ----
  void start() override;
  // The shop refresh, every frame (shop/refresh.cpp).
  void update() override;

  // ---- operations (the tables of like operations are registered from their rows) ----
  void SavePlayer();
  void Coin();
  void Bonus();
  void Reset();
  void getArtefact();
  void getArtefact1();
  void Minus1000Coins();
  void Minus1000CoinsSpeed();
  // Writes the play counter and the balance into the two labels.
  void Counter();
  void CheatZ1();
  void URL();
  void SizePlus1();
  void SizeMinus1();
  void BuySizeMore();
  void BuySizeLess();
  void BuyCastleTheme();
  void EnterCastleTheme();
  void BackToNormalTheme();

 private:
  void load();
  void add_coins(std::int32_t amount) { coins = saturating_add(coins, amount); }
  // Writes "Coins" with the balance now.
  void store_coins();
  // The 1000-coin charge of a speed or jump level; `upgrade` is the message that raises it.
  void charge_upgrade(std::string_view upgrade);

  // Promo codes (progress/promo_codes.cpp).
  void capture_code();

  // The shop (shop/).
  void put_on(const Skin& skin);
  void buy(const Purchase& offer);
  void move_page(const PageMove& move);
  // One size step: `undone` is the opposite direction's level, undone first; `level` is raised
  // only from normal size or beyond; `sign` is +1 to grow, -1 to shrink.
  void step_size(std::int32_t CurrencySystem::*undone, std::int32_t CurrencySystem::*level, float sign);
  void buy_size_upgrade(std::int32_t CurrencySystem::*upgrades);
  // Stores the counter `bought` and then the balance.
  void store_paid(std::int32_t CurrencySystem::*bought);
  void switch_course(std::string_view message, bool castle);

  // The steps of the refresh, in their order.
  void show_castle_buttons();
  void show_size_signs();
  void show_size_images();
  Date read_date();
  void clamp_owned();
  void show_dated_offer(Date date);
  void show_bundle_offers();
  void show_skin_buttons();
};

}  // namespace boingy
