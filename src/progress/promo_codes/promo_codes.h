#pragma once

#include <string>

#include "progress/record/record.h"
#include "scene/component_type.h"
#include "scene/ref.h"
#include "scene/services.h"

namespace boingy {

// The code-entry field and its five copies, one per promo code, taken every frame. The codes are
// settings; what each grants is fixed (promo_codes.cpp), and the once-only flags are the record's.
struct PromoCodes {
  static void describe(Describe<PromoCodes>& d);

  Ref<Object> InputField;
  std::string Cheat1Text;
  std::string Cheat2Text;
  std::string Cheat3Text;
  std::string Cheat4Text;
  std::string Cheat5Text;

  // The first step of the shop refresh: the field's text into every copy.
  void capture();
  // CheatZ1: grants each code whose copy matches its setting.
  void apply(Record& record, Services& services) const;
};

}  // namespace boingy
