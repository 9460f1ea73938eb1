#include "progress/promo_codes.h"

#include <type_traits>

#include "scene/object.h"

namespace boingy {

// Step 1 of the shop refresh: the field is read once for each copy.
void CurrencySystem::capture_code() {
  for (const PromoCode& code : kPromoCodes) this->*code.typed = InputField->text().text;
}

// Each code is tested on its own, so one press grants each at most once. The flag is stored
// before the balance, so a grant is never paid twice across a restart.
void CurrencySystem::CheatZ1() {
  const auto& settings = services().settings().promo_codes;
  static_assert(std::tuple_size_v<std::decay_t<decltype(settings)>> == kPromoCodes.size());
  Store& store = services().store();
  for (std::size_t i = 0; i < kPromoCodes.size(); ++i) {
    const PromoCode& code = kPromoCodes[i];
    const std::string& typed = this->*code.typed;
    // An empty field never matches, even against a code set to nothing.
    if (typed.empty() || typed != settings[i]) continue;
    if (code.flag != nullptr) {
      if (this->*code.flag != 0) continue;
      this->*code.flag = 1;
    }
    add_coins(code.coins);
    if (code.flag != nullptr) store.set_int(code.flag_key, 1);
    store_coins();
  }
}

}  // namespace boingy
