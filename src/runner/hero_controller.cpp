#include "runner/hero_controller.h"

#include <array>

#include "scene/addressees.h"
#include "scene/object.h"
#include "scene/sale.h"
#include "scene/types.h"

namespace boingy {

namespace {

using B = HeroController;

constexpr std::int32_t kLevels = 6;
constexpr std::string_view kGroundTag = "Ground";

enum class MinusRule { Hide, Show, Keep };

constexpr int kNone = -1;

// What one level of a row does to the row's objects, by level index (level 1 first).
struct LevelRule {
  // Step 4, while this level's indicator is shown: the plus button is hidden, then shown again if
  // the levels bought reach `plus_needs` (0: it stays hidden); the minus button follows `minus`.
  std::int32_t plus_needs;
  MinusRule minus;
  // Step 6, once the value in use is this level's: its indicator is shown and these are hidden.
  std::array<int, 2> hidden;
};

// The minus button keeps its state on levels 3 to 5: they are only reached through 2 or 6, where
// it was shown. Only the neighbours are hidden because a step button moves the level by one.
constexpr std::array<LevelRule, kLevels> kLevelRules{{
    {2, MinusRule::Hide, {1, kNone}},
    {3, MinusRule::Show, {0, 2}},
    {4, MinusRule::Keep, {1, 3}},
    {5, MinusRule::Keep, {2, 4}},
    {6, MinusRule::Keep, {3, 5}},
    {0, MinusRule::Show, {4, kNone}},
}};

}  // namespace

// One upgrade (speed or jump): the members that make up its row. Both rows follow the same rules.
struct UpgradeRow {
  std::int32_t B::*value;  // in use
  std::int32_t lowest;     // the value of level 1
  std::int32_t B::*bought;
  // The stored key of the levels bought, also the keeper's message that raises it.
  const char* bought_key;
  // The keeper's 1000-coin charge for one more level.
  const char* charge;
  std::array<Ref<Object> B::*, kLevels> indicators;
  Ref<Object> B::*plus;
  Ref<Object> B::*minus;
  Ref<Object> B::*buy_button;
};

namespace {

constexpr UpgradeRow kSpeed{&B::speedArtefact,
                            3,
                            &B::speedUp,
                            "SpeedUp",
                            "Minus1000CoinsSpeed",
                            {&B::i1a, &B::i2a, &B::i3a, &B::i4a, &B::i5a, &B::i6a},
                            &B::plus,
                            &B::minus,
                            &B::BuyButton};
constexpr UpgradeRow kJump{
    &B::jumpSpeed, 6,          &B::jumpUp,    "JumpUp", "Minus1000Coins", {&B::i1b, &B::i2b, &B::i3b, &B::i4b, &B::i5b, &B::i6b},
    &B::plus2,     &B::minus2, &B::BuyButton2};
// The frame walks the speed row before the jump row at every step.
constexpr std::array<const UpgradeRow*, 2> kRows{&kSpeed, &kJump};

constexpr std::int32_t highest(const UpgradeRow& row) {
  return row.lowest + kLevels - 1;
}

}  // namespace

void HeroController::describe(Describe<HeroController>& d) {
  BOINGY_FIELD(d, rb);
  BOINGY_FIELD(d, isGrounded);
  BOINGY_FIELD(d, jumpSpeed);
  BOINGY_FIELD(d, speedArtefact);
  BOINGY_FIELD(d, speedUp);
  BOINGY_FIELD(d, jumpUp);
  BOINGY_FIELD(d, i1a);
  BOINGY_FIELD(d, i2a);
  BOINGY_FIELD(d, i3a);
  BOINGY_FIELD(d, i4a);
  BOINGY_FIELD(d, i5a);
  BOINGY_FIELD(d, i6a);
  BOINGY_FIELD(d, i1b);
  BOINGY_FIELD(d, i2b);
  BOINGY_FIELD(d, i3b);
  BOINGY_FIELD(d, i4b);
  BOINGY_FIELD(d, i5b);
  BOINGY_FIELD(d, i6b);
  BOINGY_FIELD(d, plus);
  BOINGY_FIELD(d, plus2);
  BOINGY_FIELD(d, minus2);
  BOINGY_FIELD(d, minus);
  BOINGY_FIELD(d, BuyButton);
  BOINGY_FIELD(d, BuyButton2);

  d.op("PlusSpeed", &B::PlusSpeed)
      .op("MinusSpeed", &B::MinusSpeed)
      .op("PlusJump", &B::PlusJump)
      .op("minusJump", &B::minusJump)
      .op("BuySpeed", &B::BuySpeed)
      .op("BuyJump", &B::BuyJump)
      .op("SpeedUp", &B::SpeedUp)
      .op("JumpUp", &B::JumpUp);
}

void HeroController::start() {
  load_bought(kJump);
  load_bought(kSpeed);
}

// Grounded while any "Ground" contact lasts: leaving one of two grounds touched at once keeps him
// on the other.
void HeroController::on_contact_begin(std::string_view other_tag) {
  if (other_tag != kGroundTag) return;
  ++ground_contacts_;
  isGrounded = true;
}

void HeroController::on_contact_end(std::string_view other_tag) {
  if (other_tag != kGroundTag) return;
  if (ground_contacts_ > 0) --ground_contacts_;
  isGrounded = ground_contacts_ > 0;
}

void HeroController::update() {
  rb->set_velocity({static_cast<float>(speedArtefact), rb->velocity().y});
  if (services().pointer_held() && isGrounded) rb->set_velocity({rb->velocity().x, static_cast<float>(jumpSpeed)});
  for (const UpgradeRow* row : kRows) {
    if (this->*row->value > highest(*row)) --(this->*row->value);
  }
  // The buttons read the indicators before this frame sets them, so they follow a level one frame late.
  for (const UpgradeRow* row : kRows) buttons_from_indicators(*row);
  for (const UpgradeRow* row : kRows) {
    if (this->*row->value < row->lowest) ++(this->*row->value);
  }
  for (const UpgradeRow* row : kRows) indicators_from_value(*row);
  // Equality, not a bound: a stored count above the top level leaves the buy button alone.
  for (const UpgradeRow* row : kRows) {
    if (this->*row->bought == kLevels) (this->*row->buy_button)->hide();
  }
}

void HeroController::buttons_from_indicators(const UpgradeRow& row) {
  for (std::size_t level = 0; level < kLevelRules.size(); ++level) {
    if (!(this->*row.indicators[level])->shown()) continue;
    const LevelRule& rule = kLevelRules[level];
    Object& plus_button = *(this->*row.plus);
    plus_button.hide();
    if (rule.plus_needs != 0 && this->*row.bought >= rule.plus_needs) plus_button.show();
    switch (rule.minus) {
      case MinusRule::Hide: (this->*row.minus)->hide(); break;
      case MinusRule::Show: (this->*row.minus)->show(); break;
      case MinusRule::Keep: break;
    }
  }
}

void HeroController::indicators_from_value(const UpgradeRow& row) {
  const std::int32_t value = this->*row.value;
  if (value < row.lowest || value > highest(row)) return;
  const auto level = static_cast<std::size_t>(value - row.lowest);  // in range: checked above
  const LevelRule& rule = kLevelRules[level];
  (this->*row.indicators[level])->show();
  for (int neighbour : rule.hidden) {
    if (neighbour != kNone) (this->*row.indicators[static_cast<std::size_t>(neighbour)])->hide();
  }
}

void HeroController::load_bought(const UpgradeRow& row) {
  this->*row.bought = services().store().get_int(row.bought_key, this->*row.bought);
}

// The frame step holds the range, so a step button checks nothing.
void HeroController::step_level(const UpgradeRow& row, std::int32_t by) {
  this->*row.value = saturating_add(this->*row.value, by);
}

// The keeper takes the price; with every level bought nothing is asked of it.
void HeroController::buy(const UpgradeRow& row) {
  if (open_sale(this->*row.bought >= kLevels)) send(addressee::kKeeper, row.charge);
}

void HeroController::raise_bought(const UpgradeRow& row) {
  this->*row.bought = saturating_add(this->*row.bought, 1);
  services().store().set_int(row.bought_key, this->*row.bought);
}

void HeroController::PlusSpeed() {
  step_level(kSpeed, 1);
}
void HeroController::MinusSpeed() {
  step_level(kSpeed, -1);
}
void HeroController::PlusJump() {
  step_level(kJump, 1);
}
void HeroController::minusJump() {
  step_level(kJump, -1);
}
void HeroController::BuySpeed() {
  buy(kSpeed);
}
void HeroController::BuyJump() {
  buy(kJump);
}
void HeroController::SpeedUp() {
  raise_bought(kSpeed);
}
void HeroController::JumpUp() {
  raise_bought(kJump);
}

}  // namespace boingy
