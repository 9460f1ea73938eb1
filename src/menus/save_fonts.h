#pragma once

#include <vector>

#include "scene/component.h"
#include "scene/component_type.h"
#include "scene/text_label.h"

namespace boingy {

// Gives every text label shown when the scene starts one font. A label hidden then keeps its
// own font, also once it is shown.
class SaveFonts final : public Component {
 public:
  static void describe(Describe<SaveFonts>& d);

  Font TheFont;

  void start() override;

 private:
  std::vector<TextLabel*> GetText;  // the labels shown at start, in scene order
};

}  // namespace boingy
