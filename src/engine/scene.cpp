#include "engine/scene.h"

#include <exception>

#include "scene/assert.h"
#include "scene/wiring_error.h"

namespace boingy {

namespace {
// Events can cause events (a zone hides a body, which ends its contacts); this bounds the chain so
// a scene that keeps re-triggering itself cannot hang the frame.
constexpr int kMaxEventRounds = 64;
// A slow frame never runs more than this many physics steps.
constexpr int kMaxStepsPerFrame = 8;
}  // namespace

Scene::Scene(Platform platform, Log& log, Vec2 gravity)
    : platform_(platform), log_(log), physics_(gravity, [this](const std::string& line) { log_.error(line); }) {}

Scene::~Scene() = default;

Object& Scene::add_object(std::string name, std::string id, Object* parent) {
  objects_.push_back(std::make_unique<Object>(std::move(name), std::move(id)));
  Object& object = *objects_.back();
  if (parent != nullptr) parent->add_child(object);
  return object;
}

Component& Scene::add_component(Object& object, const ComponentType& type) {
  components_.push_back(type.create());
  Component& component = *components_.back();
  component.attach(object, *this, type);
  object.add_component(component);
  unstarted_.push_back(&component);
  if (type.has_update()) updated_.push_back(&component);
  if (type.has_fixed_update()) fixed_updated_.push_back(&component);
  return component;
}

void Scene::add_physics(Object& object, std::optional<BodySpec> body, std::optional<ColliderSpec> collider) {
  physics_.add(object, body, collider);
}

void Scene::bind_button(Object& object, Binding binding) {
  buttons_[&object].push_back(binding);
}

void Scene::forward(Object& object, std::string message, std::string to) {
  forwards_[&object].insert_or_assign(std::move(message), std::move(to));
}

void Scene::finish_loading() {
  for (auto& object : objects_) {
    if (object->parent() == nullptr) object->settle_visibility();
  }
  for (auto& object : objects_) {
    by_name_[object->name()].push_back(object.get());
    object->set_observer(this);
    // Bodies were created before visibility was settled; bring them in line.
    if (physics_.has_body(*object)) physics_.visibility_changed(*object);
  }
  physics_.take_events();
}

const std::vector<Binding>* Scene::button(const Object& object) const {
  auto it = buttons_.find(&object);
  return it == buttons_.end() ? nullptr : &it->second;
}

// ---- the frame ----

void Scene::run_frame(double frame_time) {
  if (frame_time > kMaxFrameTime) frame_time = kMaxFrameTime;
  if (frame_time < 0) frame_time = 0;
  const double scaled = frame_time * time_scale_;
  delta_time_ = static_cast<float>(scaled);
  frame_time_ = static_cast<float>(frame_time);
  run_starts();

  accumulator_ += scaled;
  int steps = 0;
  // The tolerance keeps a 0.02 s frame from missing its step to rounding.
  while (accumulator_ + 1e-9 >= kFixedStep) {
    accumulator_ -= kFixedStep;
    if (steps++ == kMaxStepsPerFrame) {
      accumulator_ = 0;
      break;
    }
    fixed_step_once();
  }

  delta_time_ = static_cast<float>(scaled);
  for (Component* component : updated_) {
    if (component->object().visible()) dispatch(*component, "update", [](Component& c) { c.update(); });
  }
  deliver_physics_events();
  // The presses of the frame before are judged now that the per-frame callbacks have drawn their
  // labels; the notes' time runs unscaled, so a note goes on in a paused game.
  feedback_.after_frame(frame_time, cue_listener_);
  ++frames_;
}

void Scene::fixed_step_once() {
  delta_time_ = static_cast<float>(kFixedStep);
  for (Component* component : fixed_updated_) {
    if (component->object().visible()) dispatch(*component, "fixed step", [](Component& c) { c.fixed_update(); });
  }
  physics_.step(static_cast<float>(kFixedStep));
  deliver_physics_events();
}

void Scene::run_starts() {
  if (unstarted_.empty()) return;
  // Started ones leave the list (a start can also happen earlier, before a first callback).
  for (Component* component : unstarted_) {
    if (!component->started() && component->object().visible()) ensure_started(*component);
  }
  std::erase_if(unstarted_, [](const Component* c) { return c->started(); });
}

void Scene::deliver_physics_events() {
  for (int round = 0; round < kMaxEventRounds; ++round) {
    std::vector<PhysicsEvent> events = physics_.take_events();
    if (events.empty()) return;
    for (const PhysicsEvent& event : events) deliver(event);
  }
  log_.error("physics events kept causing new events; the rest of this frame's events were dropped");
  physics_.take_events();
}

void Scene::deliver(const PhysicsEvent& event) {
  BOINGY_ASSERT(event.receiver != nullptr);
  Object& receiver = *event.receiver;
  if (!receiver.visible()) return;
  const std::string other_tag = event.other != nullptr ? event.other->tag() : std::string();
  // A receiver may hide its own object: every component of the object still hears this event.
  for (Component* component : receiver.components()) {
    switch (event.kind) {
      case PhysicsEvent::Kind::ZoneEnter: {
        const Collider collider{event.other};
        dispatch(*component, "zone entry", [&](Component& c) { c.on_zone_enter(collider); });
        break;
      }
      case PhysicsEvent::Kind::ContactBegin:
        dispatch(*component, "contact begin", [&](Component& c) { c.on_contact_begin(other_tag); });
        break;
      case PhysicsEvent::Kind::ContactEnd:
        dispatch(*component, "contact end", [&](Component& c) { c.on_contact_end(other_tag); });
        break;
    }
  }
}

// ---- entry points ----

void Scene::ensure_started(Component& component) {
  if (component.started()) return;
  component.mark_started();
  dispatch(component, "start", [](Component& c) { c.start(); });
}

void Scene::dispatch(Component& component, std::string_view what, const std::function<void(Component&)>& fn) {
  if (!component.started() && component.object().visible()) ensure_started(component);
  try {
    fn(component);
  } catch (const WiringError& e) {
    report(component.type().name() + " on \"" + component.object().label_name() + "\", " + std::string(what) + ": " + e.what());
  } catch (const std::exception& e) {
    report(component.type().name() + " on \"" + component.object().label_name() + "\", " + std::string(what) +
           ": failed: " + e.what());
  }
}

bool Scene::press(Object& object) {
  if (!object.visible()) return false;
  const Object* watch = feedback_.watch_of(object);
  const std::string before = watch != nullptr ? watch->text_label()->text : std::string();
  if (const std::vector<Binding>* bindings = button(object)) {
    // The list is copied: an operation cannot change bindings, but it must not matter if it could.
    const std::vector<Binding> list = *bindings;
    for (const Binding& b : list) {
      // A hidden object's components do not act, whoever presses for them. Asked anew for each
      // operation: an earlier one may have shown or hidden the object of a later one.
      const Object& owner = b.component->object();
      if (!owner.visible()) {
        report(b.component->type().name() + " on \"" + owner.label_name() + "\", " + b.operation->name +
               ": not run by the button \"" + object.label_name() + "\": \"" + owner.label_name() +
               "\" is not shown in the scene");
        continue;
      }
      call(*b.component, *b.operation);
    }
  }
  if (watch != nullptr) feedback_.pressed(object, before);
  return true;
}

void Scene::call(Component& component, const Operation& operation) {
  dispatch(component, operation.name, operation.call);
  deliver_physics_events();
}

void Scene::enter_zone(Object& object) {
  if (!object.visible()) return;
  deliver(PhysicsEvent{PhysicsEvent::Kind::ZoneEnter, &object, nullptr});
  deliver_physics_events();
}

// ---- Services ----

Object* Scene::find(std::string_view name) {
  auto it = by_name_.find(name);
  if (it == by_name_.end()) return nullptr;
  for (Object* object : it->second) {
    if (object->visible()) return object;
  }
  return nullptr;
}

void Scene::send(std::string_view to, std::string_view message) {
  Object* target = find(to);
  if (target == nullptr) {
    throw WiringError("no shown object is named \"" + std::string(to) + "\" to receive \"" + std::string(message) + "\"");
  }
  for (Component* component : target->components()) {
    if (const Operation* op = component->type().operation(message)) dispatch(*component, op->name, op->call);
  }
  if (message_listener_) message_listener_(*target, message);
  if (forwards_.empty()) return;
  auto object_forwards = forwards_.find(target);
  if (object_forwards == forwards_.end()) return;
  auto to_name = object_forwards->second.find(message);
  if (to_name == object_forwards->second.end()) return;
  // Forwards can form a cycle in a scene file; it ends here instead of in a stack overflow.
  constexpr int kMaxForwards = 16;
  if (send_depth_ >= kMaxForwards) {
    throw WiringError("the message \"" + std::string(message) + "\" was forwarded more than " + std::to_string(kMaxForwards) +
                      " times; the scene's forwards form a cycle");
  }
  ++send_depth_;
  try {
    send(to_name->second, message);
  } catch (...) {
    --send_depth_;
    throw;
  }
  --send_depth_;
}

std::vector<TextLabel*> Scene::shown_text_labels() {
  std::vector<TextLabel*> labels;
  for (auto& object : objects_) {
    if (object->visible() && object->text_label() != nullptr) labels.push_back(object->text_label());
  }
  return labels;
}

// ---- ObjectObserver ----

void Scene::visibility_changed(Object& object) {
  if (physics_.has_body(object)) physics_.visibility_changed(object);
}

void Scene::moved(Object& object) {
  if (physics_.has_body(object)) physics_.moved(object);
}

void Scene::rescaled(Object& object) {
  if (physics_.has_body(object)) physics_.rescaled(object);
}

}  // namespace boingy
