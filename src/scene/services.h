#pragma once

#include <string_view>
#include <vector>

#include "scene/browser.h"
#include "scene/calendar.h"
#include "scene/settings.h"
#include "scene/store.h"
#include "scene/text_label.h"

namespace boingy {

class Object;

// Everything a component can ask of its engine besides its own object and fields.
class Services {
 public:
  virtual ~Services() = default;

  // The first object in scene order that is shown in the scene and bears `name`, or null.
  virtual Object* find(std::string_view name) = 0;
  // Runs `message` to completion on every component of the shown object named `to` that has an
  // operation of that name, in component order. Throws WiringError when no shown object bears the
  // name; an error inside a receiver is reported and ends only that receiver's operation.
  virtual void send(std::string_view to, std::string_view message) = 0;
  // One line to the engine's log (and stderr).
  virtual void report(std::string_view error) = 0;

  // Whether the primary pointer or a touch is held in this frame.
  virtual bool pointer_held() const = 0;
  // Seconds: the frame time scaled by the time scale, or the fixed step during a physics step.
  virtual float delta_time() const = 0;
  virtual float fixed_step() const = 0;
  // Seconds: the frame's own time, whatever the time scale (a count that runs while the world is
  // frozen).
  virtual float frame_time() const = 0;
  virtual float time_scale() const = 0;
  virtual void set_time_scale(float scale) = 0;

  // Every text label of an object shown in the scene, in scene order.
  virtual std::vector<TextLabel*> shown_text_labels() = 0;

  virtual Store& store() = 0;
  virtual const Calendar& calendar() const = 0;
  virtual Browser& browser() = 0;
  virtual const Settings& settings() const = 0;
};

}  // namespace boingy
