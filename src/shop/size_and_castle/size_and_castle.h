#pragma once

#include <cstdint>
#include <string_view>

#include "progress/record/record.h"
#include "scene/component_type.h"
#include "scene/ref.h"
#include "scene/services.h"

namespace boingy {

// The size steps and the castle course: the controls the refresh shows and hides, the hero whose
// scale a step changes, and the two menus a course switch swaps. The levels and the purchases are
// the record's.
struct SizeAndCastle {
  static void describe(Describe<SizeAndCastle>& d);

  Ref<Object> BuyCastleThemeButton;
  Ref<Object> EnterCastleThemeButton;
  Ref<Object> PlusSign;    // carries the button of SizePlus1
  Ref<Object> MinusSign;   // carries the button of SizeMinus1
  Ref<Object> SpeedPlus;   // carries the button of BuySizeMore
  Ref<Object> SpeedMinus;  // carries the button of BuySizeLess
  Ref<Object> Imm1;        // grown by one, by two
  Ref<Object> Imm2;
  Ref<Object> Iml1;  // shrunk by one, by two
  Ref<Object> Iml2;

  float x = 0.1f;  // added to or taken from the hero's scale per size step
  float y = 0.1f;
  float z = 0.1f;
  Ref<Object> BoingyMAIN;  // the hero, whose scale the size steps change
  Ref<Object> NormalMenu;
  Ref<Object> CastleMenu;

  // SizePlus1 and SizeMinus1: one size step up or down.
  void grow(Record& record) { step_size(record, &Record::SizeLess, &Record::SizeMore, 1.0f); }
  void shrink(Record& record) { step_size(record, &Record::SizeMore, &Record::SizeLess, -1.0f); }
  // BuySizeMore and BuySizeLess: one more size upgrade of `upgrades` for 1000 coins.
  static void buy_size_upgrade(Record& record, std::int32_t Record::*upgrades, Store& store);
  // BuyCastleTheme: the castle course for 800 coins.
  static void buy_castle(Record& record, Store& store);
  // EnterCastleTheme (`castle`) and BackToNormalTheme: `message` sends the hero to the course.
  void switch_course(Services& services, std::string_view message, bool castle);

 private:
  // `undone` is the opposite direction's level, undone first; `level` is raised only from normal
  // size or beyond; `sign` is +1 to grow, -1 to shrink.
  void step_size(Record& record, std::int32_t Record::*undone, std::int32_t Record::*level, float sign);
  // Stores the counter `bought` and then the balance.
  static void store_paid(const Record& record, std::int32_t Record::*bought, Store& store);
};

}  // namespace boingy
