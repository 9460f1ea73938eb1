#include "shop/skin_catalogue.h"

#include "scene/object.h"

namespace boingy {

// Putting a skin on never hides another skin's switch button: an unowned skin's button is simply
// left as it was, and the worn skin is nowhere recorded but in which cover is shown.
void CurrencySystem::put_on(const Skin& skin) {
  (this->*skin.switch_button)->hide();
  (this->*skin.cover)->show();
  for (const Skin& other : kWardrobe) {
    if (&other != &skin) (this->*other.cover)->hide();
  }
  if (skin.owned != nullptr) switchBoingyButton->show();
  for (const Skin& other : kWardrobe) {
    if (&other != &skin && other.owned != nullptr && record.*other.owned >= 1) (this->*other.switch_button)->show();
  }
}

}  // namespace boingy
