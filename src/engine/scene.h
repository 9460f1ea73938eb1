#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/log.h"
#include "engine/look.h"
#include "engine/press_feedback.h"
#include "physics/physics.h"
#include "scene/component.h"
#include "scene/component_type.h"
#include "scene/services.h"
#include "scene/string_map.h"

namespace boingy {

// The device services a scene runs on. The scene does not own them: they outlive a restart.
struct Platform {
  Store& store;
  const Calendar& calendar;
  Browser& browser;
  const Settings& settings;
};

// A button's bound operation, resolved when the scene is loaded.
struct Binding {
  Component* component;
  const Operation* operation;
};

// A loaded scene: the object tree, its components, the physics world and the frame loop.
//
// run_frame() runs exactly one frame and returns, so a plain loop, the scenario runner and a
// browser's animation callback can all drive it. A frame: the start callbacks of components that
// have not started; each due fixed step (fixed-step callbacks, the simulation, then the zone and
// contact callbacks); then the per-frame callbacks. Only components of objects shown in the scene
// act. Every callback is an entry point that contains the scene's wiring errors.
class Scene final : public Services, public ObjectObserver {
 public:
  static constexpr double kFixedStep = 0.02;
  // A frame longer than this (a resume after a pause in the background) runs only this much.
  static constexpr double kMaxFrameTime = 0.1;

  Scene(Platform platform, Log& log, Vec2 gravity);
  ~Scene() override;

  // ---- building (the loader) ----
  Object& add_object(std::string name, std::string id, Object* parent);
  Component& add_component(Object& object, const ComponentType& type);
  void add_physics(Object& object, std::optional<BodySpec> body, std::optional<ColliderSpec> collider);
  void bind_button(Object& object, Binding binding);
  // Messages named `message` that reach `object` go on to the shown object named `to`.
  void forward(Object& object, std::string message, std::string to);
  void set_look(Object& object, Look look) { looks_.insert_or_assign(&object, std::move(look)); }
  void set_view(View view) { view_ = view; }
  void set_sounds(std::vector<SoundCue> sounds) { sounds_ = std::move(sounds); }
  void set_feedback(std::vector<FeedbackRow> rows) { feedback_.set_rows(std::move(rows)); }
  // Called once everything is added: settles visibility and builds the name index.
  void finish_loading();

  // ---- driving ----
  void run_frame(double frame_time);
  void set_pointer_held(bool held) { pointer_held_ = held; }
  // Whether the player's pointer is a finger on a touch screen (else a mouse): the front end says
  // so, and looks drawn only for one kind of pointer follow it (a hint that names the input).
  void set_touch_pointer(bool touch) { touch_pointer_ = touch; }
  const bool& touch_pointer() const { return touch_pointer_; }
  // Presses the button on `object`: runs each bound operation in order, except one whose
  // component's object is not shown in the scene, which is left out with a line to the log.
  // Returns false (and does nothing) when the button's own object is not shown in the scene.
  bool press(Object& object);
  // Calls an operation directly, as a button bound to it would, whether or not its object is shown.
  void call(Component& component, const Operation& operation);
  // A body entered the zone on `object` now (only if the object is shown in the scene).
  void enter_zone(Object& object);
  // Delivers the physics events queued outside a step (a body disabled by a hide, a rebuilt collider).
  void deliver_physics_events();

  // ---- reading ----
  const std::vector<std::unique_ptr<Object>>& objects() const { return objects_; }
  const std::vector<Binding>* button(const Object& object) const;
  std::int64_t frames() const { return frames_; }
  const Look* look(const Object& object) const {
    auto it = looks_.find(&object);
    return it == looks_.end() ? nullptr : &it->second;
  }
  Look* look(const Object& object) {
    auto it = looks_.find(&object);
    return it == looks_.end() ? nullptr : &it->second;
  }
  const View& view() const { return view_; }
  const std::vector<SoundCue>& sounds() const { return sounds_; }
  // Hears every message sent, to whom, after it was delivered (the front end plays sounds by it).
  using MessageListener = std::function<void(const Object& to, std::string_view message)>;
  void set_message_listener(MessageListener listener) { message_listener_ = std::move(listener); }
  // Hears the cues of the scene's press feedback (a refused purchase), at the end of a frame.
  using CueListener = std::function<void(Cue)>;
  void set_cue_listener(CueListener listener) { cue_listener_ = std::move(listener); }
  Physics& physics() { return physics_; }

  // ---- Services ----
  Object* find(std::string_view name) override;
  void send(std::string_view to, std::string_view message) override;
  void report(std::string_view error) override { log_.error(error); }
  bool pointer_held() const override { return pointer_held_; }
  float delta_time() const override { return delta_time_; }
  float fixed_step() const override { return static_cast<float>(kFixedStep); }
  float frame_time() const override { return frame_time_; }
  float time_scale() const override { return time_scale_; }
  void set_time_scale(float scale) override { time_scale_ = scale; }
  std::vector<TextLabel*> shown_text_labels() override;
  Store& store() override { return platform_.store; }
  const Calendar& calendar() const override { return platform_.calendar; }
  Browser& browser() override { return platform_.browser; }
  const Settings& settings() const override { return platform_.settings; }

  // ---- ObjectObserver ----
  void visibility_changed(Object& object) override;
  void moved(Object& object) override;
  void rescaled(Object& object) override;

 private:
  // Runs one callback of `component` as an entry point: starts the component first when it has
  // not started, and reports a wiring error (or any other failure) instead of letting it escape.
  void dispatch(Component& component, std::string_view what, const std::function<void(Component&)>& fn);
  void ensure_started(Component& component);
  void run_starts();
  void fixed_step_once();
  void deliver(const PhysicsEvent& event);

  Platform platform_;
  Log& log_;
  Physics physics_;
  std::vector<std::unique_ptr<Object>> objects_;        // depth-first scene order
  std::vector<std::unique_ptr<Component>> components_;  // scene order, then component order
  std::vector<Component*> unstarted_;                   // not started yet, in the same order
  std::vector<Component*> updated_;                     // those with a per-frame callback, in the same order
  std::vector<Component*> fixed_updated_;               // those with a per-step callback
  StringMap<std::vector<Object*>> by_name_;
  std::unordered_map<const Object*, std::vector<Binding>> buttons_;
  std::unordered_map<const Object*, StringMap<std::string>> forwards_;
  std::unordered_map<const Object*, Look> looks_;
  View view_;
  std::vector<SoundCue> sounds_;
  MessageListener message_listener_;
  CueListener cue_listener_;
  PressFeedback feedback_;
  int send_depth_ = 0;
  double accumulator_ = 0;
  float delta_time_ = 0;
  float frame_time_ = 0;
  float time_scale_ = 1;
  bool pointer_held_ = false;
  bool touch_pointer_ = false;
  std::int64_t frames_ = 0;
};

}  // namespace boingy
