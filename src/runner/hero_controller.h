#pragma once

#include <cstdint>
#include <string_view>

#include "scene/body.h"
#include "scene/component.h"
#include "scene/component_type.h"
#include "scene/ref.h"

namespace boingy {

struct UpgradeRow;

// The hero's controller on "Boingy": runs him to the right at the speed in use, jumps him off
// "Ground" while the pointer is held, and keeps the speed and jump upgrade rows (indicators, step
// buttons, buy buttons) in line with the levels in use and bought. The field names are the scene
// file's, odd spellings included.
class HeroController final : public Component {
 public:
  static void describe(Describe<HeroController>& d);

  Ref<Body> rb;
  bool isGrounded = false;
  // Jump velocity in use (jump level L is L + 5) and run velocity in use (speed level L is L + 2).
  std::int32_t jumpSpeed = 6;
  std::int32_t speedArtefact = 3;
  // Levels bought; the only stored part.
  std::int32_t speedUp = 1;
  std::int32_t jumpUp = 1;

  // The speed row's indicators for levels 1..6, then the jump row's.
  Ref<Object> i1a, i2a, i3a, i4a, i5a, i6a;
  Ref<Object> i1b, i2b, i3b, i4b, i5b, i6b;
  Ref<Object> plus;
  Ref<Object> plus2;
  Ref<Object> minus2;
  Ref<Object> minus;
  Ref<Object> BuyButton;
  Ref<Object> BuyButton2;

  void start() override;
  void update() override;
  void on_contact_begin(std::string_view other_tag) override;
  void on_contact_end(std::string_view other_tag) override;

  // ---- operations (buttons and the keeper's answers) ----
  void PlusSpeed();
  void MinusSpeed();
  void PlusJump();
  void minusJump();
  void BuySpeed();
  void BuyJump();
  void SpeedUp();
  void JumpUp();

 private:
  // The "Ground" contacts begun and not yet ended.
  int ground_contacts_ = 0;
  void load_bought(const UpgradeRow& row);
  void step_level(const UpgradeRow& row, std::int32_t by);
  void buy(const UpgradeRow& row);
  void raise_bought(const UpgradeRow& row);
  void buttons_from_indicators(const UpgradeRow& row);
  void indicators_from_value(const UpgradeRow& row);
};

}  // namespace boingy
