/*
 * CountDown loads the full time and starts counting, update takes each frame's time off and sends
 * the operation at zero, and StopCount ends the count without sending.
 */
#include "menus/resume/resume_countdown.h"

#include <cmath>
#include <string>

namespace boingy {

void ResumeCountdown::describe(Describe<ResumeCountdown>& d) {
  using R = ResumeCountdown;
  BOINGY_FIELD(d, PauseScreen);
  BOINGY_FIELD(d, Count);
  BOINGY_FIELD(d, CountLabel);
  BOINGY_FIELD(d, Seconds);
  BOINGY_FIELD(d, Resumer);
  d.op("CountDown", &R::CountDown).op("StopCount", &R::StopCount);
}

void ResumeCountdown::CountDown() {
  left_ = static_cast<float>(Seconds);
  counting_ = true;
  PauseScreen->hide();
  Count->show();
  show_left();
}

void ResumeCountdown::StopCount() {
  counting_ = false;
  Count->hide();
  PauseScreen->show();
}

void ResumeCountdown::update() {
  if (!counting_) return;
  left_ -= services().frame_time();
  if (left_ > 0) {
    show_left();
    return;
  }
  // Stopped first: a failing resume must not resume again in every frame.
  counting_ = false;
  Count->hide();
  send(Resumer, "ContinueGame");
}

void ResumeCountdown::show_left() {
  // Rounded up: 2.1 seconds left shows "3" and 0.2 shows "1", so update never shows "0".
  CountLabel->text = std::to_string(static_cast<int>(std::ceil(left_)));
}

}  // namespace boingy
