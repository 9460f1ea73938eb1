#include "menus/save_fonts.h"

#include "scene/wiring_error.h"

namespace boingy {

void SaveFonts::describe(Describe<SaveFonts>& d) {
  BOINGY_FIELD(d, GetText, Access::Private);
  BOINGY_FIELD(d, TheFont);
}

void SaveFonts::start() {
  GetText = services().shown_text_labels();
  for (TextLabel* label : GetText) {
    // An unset font field is an empty object field: the step cannot be carried out.
    if (TheFont.name.empty()) throw WiringError("the field \"TheFont\" is empty");
    label->font = TheFont.name;
  }
}

}  // namespace boingy
