#pragma once

#include <cstdint>
#include <string>

#include "scene/component.h"
#include "scene/component_type.h"
#include "scene/ref.h"
#include "scene/text_label.h"

namespace boingy {

// Resuming a paused run through a short count: the pause screen goes, the count shows big, the
// world stays frozen while it runs down, and at its end "ContinueGame" goes to `Resumer`, which
// thaws the world. The count runs on the frame's own time, since the frozen world's time stands
// still.
class ResumeCountdown final : public Component {
 public:
  static void describe(Describe<ResumeCountdown>& d);

  Ref<Object> PauseScreen;
  Ref<Object> Count;          // shown while counting; its button stops the count
  Ref<TextLabel> CountLabel;  // the whole seconds left: "3", "2", "1"
  std::int32_t Seconds = 3;
  std::string Resumer = "Menu";  // the object that carries the pause menu's ContinueGame

  void update() override;

  // The resume button: the count begins.
  void CountDown();
  // Back to the pause screen, the world still frozen (the game losing focus mid-count, Esc).
  void StopCount();

 private:
  void show_left();

  float left_ = 0;
  bool counting_ = false;
};

}  // namespace boingy
