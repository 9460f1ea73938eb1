#include "progress/promo_codes/promo_codes.h"

#include <array>
#include <cstdint>
#include <type_traits>

#include "scene/object.h"

namespace boingy {

namespace {

// One promo code's grant. The code itself is the setting at the same position; the amounts,
// flags and keys are fixed.
struct PromoCode {
  std::string PromoCodes::*typed;  // the copy of the code field this code is compared with
  std::int32_t Record::*flag;      // set once granted; null: grants at every press
  const char* flag_key;
  std::int32_t coins;
};

// In the order in which the code button tests them, which is also the order of the copies.
constexpr std::array<PromoCode, 5> kPromoCodes{{
    {&PromoCodes::Cheat1Text, &Record::Cheat1, "Cheat1", 400},
    {&PromoCodes::Cheat2Text, &Record::Cheat2, "Cheat2", 500},
    {&PromoCodes::Cheat3Text, &Record::Cheat3, "Cheat3", 200},
    {&PromoCodes::Cheat4Text, &Record::Cheat4, "Cheat4", 700},
    {&PromoCodes::Cheat5Text, nullptr, nullptr, 1000000},
}};

}  // namespace

void PromoCodes::describe(Describe<PromoCodes>& d) {
  BOINGY_FIELD(d, InputField);
  BOINGY_FIELD(d, Cheat1Text);
  BOINGY_FIELD(d, Cheat2Text);
  BOINGY_FIELD(d, Cheat3Text);
  BOINGY_FIELD(d, Cheat4Text);
  BOINGY_FIELD(d, Cheat5Text);
}

// The field is read once for each copy.
void PromoCodes::capture() {
  for (const PromoCode& code : kPromoCodes) this->*code.typed = InputField->text().text;
}

// Each code is tested on its own, so one press grants each at most once. The flag is stored
// before the balance, so a grant is never paid twice across a restart.
void PromoCodes::apply(Record& record, Services& services) const {
  const auto& settings = services.settings().promo_codes;
  static_assert(std::tuple_size_v<std::decay_t<decltype(settings)>> == kPromoCodes.size());
  Store& store = services.store();
  for (std::size_t i = 0; i < kPromoCodes.size(); ++i) {
    const PromoCode& code = kPromoCodes[i];
    const std::string& typed = this->*code.typed;
    // An empty field never matches, even against a code set to nothing.
    if (typed.empty() || typed != settings[i]) continue;
    if (code.flag != nullptr) {
      if (record.*code.flag != 0) continue;
      record.*code.flag = 1;
    }
    record.add_coins(code.coins);
    if (code.flag != nullptr) store.set_int(code.flag_key, 1);
    record.store_coins(store);
  }
}

}  // namespace boingy
