#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "progress/coin_labels/coin_labels.h"
#include "progress/promo_codes/promo_codes.h"
#include "progress/record/record.h"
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

  // The parts, in the order of their fields.
  Record record;
  CoinLabels labels;
  PromoCodes promo_codes;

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

  // ---- operations of the shop (the tables of like operations are registered from their rows) ----
  void SizePlus1();
  void SizeMinus1();
  void BuySizeMore();
  void BuySizeLess();
  void BuyCastleTheme();
  void EnterCastleTheme();
  void BackToNormalTheme();

 private:
  // The shop (shop/).
  void put_on(const Skin& skin);
  void buy(const Purchase& offer);
  void move_page(const PageMove& move);
  // One size step: `undone` is the opposite direction's level, undone first; `level` is raised
  // only from normal size or beyond; `sign` is +1 to grow, -1 to shrink.
  void step_size(std::int32_t Record::*undone, std::int32_t Record::*level, float sign);
  void buy_size_upgrade(std::int32_t Record::*upgrades);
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
