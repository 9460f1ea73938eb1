#pragma once

#include "progress/record/record.h"
#include "scene/component_type.h"
#include "scene/ref.h"
#include "scene/text_label.h"

namespace boingy {

// The two counters on screen, written when the keeper starts and by every frame's refresh.
struct CoinLabels {
  static void describe(Describe<CoinLabels>& d);

  Ref<TextLabel> Pop;   // the play counter
  Ref<TextLabel> AllC;  // the balance

  // Counter: the play counter into Pop, then the balance into AllC.
  void show(const Record& record);
};

}  // namespace boingy
