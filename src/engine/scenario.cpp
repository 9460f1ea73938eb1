/*
 * Plays a parsed script step by step against a loaded scene and turns the result into an exit
 * code. A run opens the store, loads the scene on top of it, then dispatches each step to the
 * overload for its kind and commits the store after it. Steps and queries share one path resolver,
 * which finds a starting object and follows reference fields from there. The calendar, browser,
 * log and store wrappers belong to the run and not to the scene, so what they hold outlives a
 * restart step. A step that names something missing ends the run, while a wiring error in a sent
 * message is only reported.
 */
#include "engine/scenario.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "engine/field_values.h"
#include "engine/json_file.h"
#include "engine/scene_loader.h"
#include "engine/script.h"
#include "platform/calendar.h"
#include "platform/file_error.h"
#include "platform/settings_file.h"
#include "platform/store.h"
#include "scene/wiring_error.h"

namespace boingy {

using nlohmann::json;

namespace {

// A script's frame holds exactly one physics step at time scale 1.
constexpr double kFrameTime = Scene::kFixedStep;

// The calendar reads the system's local date until a `date` step fixes it.
class ScriptCalendar final : public Calendar {
 public:
  // Until a date is fixed the system is asked on each call, so a run that crosses midnight sees
  // the date change.
  Date today() const override { return fixed_ ? *fixed_ : system_.today(); }
  void fix(Date d) { fixed_ = d; }

 private:
  SystemCalendar system_;
  std::optional<Date> fixed_;
};

// A scenario opens no browser: it records every address the game asked for.
class RecordingBrowser final : public Browser {
 public:
  // The list only grows: the `browser` query returns every address since the run began, also those
  // from before a restart.
  void open(std::string_view address) override { addresses.emplace_back(address); }
  std::vector<std::string> addresses;
};

// Forwards to the preference store and keeps the game's writes, in order, for the `writes` query.
class RecordingStore final : public Store {
 public:
  explicit RecordingStore(PrefStore& base) : base_(base) {}
  std::int32_t get_int(std::string_view key, std::int32_t fallback) const override { return base_.get_int(key, fallback); }
  void set_int(std::string_view key, std::int32_t value) override {
    // The base store goes first, so a write that throws there is not recorded.
    base_.set_int(key, value);
    writes.emplace_back(std::string(key), value);
  }
  std::vector<std::pair<std::string, std::int32_t>> writes;

 private:
  PrefStore& base_;
};

// A step that cannot be carried out because it names something that does not exist.
class StepError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A fresh store for one run, removed with its folder at exit.
class TemporaryFolder {
 public:
  TemporaryFolder() {
    // mkdtemp replaces the six X characters in place, so it needs a writable buffer, and the path
    // can be taken only after the call.
    std::string pattern = (std::filesystem::temp_directory_path() / "boingy-run-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw StoreError("cannot create a temporary folder for the store");
    path_ = pattern;
  }
  ~TemporaryFolder() {
    // The overload with an error code keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Cuts at each dot and keeps empty parts: "a.b" gives "a" and "b", "a." gives "a" and "", and an
// empty text gives one empty part. There is always at least one part, which start() relies on when
// it takes the front.
std::vector<std::string> split(const std::string& text) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t dot = text.find('.', start);
    parts.push_back(text.substr(start, dot == std::string::npos ? std::string::npos : dot - start));
    if (dot == std::string::npos) return parts;
    start = dot + 1;
  }
}

// Compact, on one line. Bytes that are not valid UTF-8 are replaced, where the default handler
// would throw.
std::string dump(const json& value) {
  return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

// What a query may ask of an object itself.
const std::string_view kProperties[] = {"shown", "visible", "drawn", "position", "scale", "velocity", "text", "font", "button"};

// ---- running ----

class ScenarioRun {
 public:
  // Only references to the options, the registry and the stream are kept, so the caller's must
  // outlive the run.
  ScenarioRun(const RunOptions& options, const Registry& registry, std::ostream& out)
      : options_(options), registry_(registry), out_(out) {}

  int run() {
    // Read before the store is opened, so a malformed script fails without creating or touching
    // one.
    const std::vector<Step> script = read_script(options_.script);
    if (options_.settings) settings_ = load_settings(*options_.settings);

    std::optional<TemporaryFolder> temporary;
    std::filesystem::path store_path;
    if (options_.store) {
      store_path = *options_.store;
    } else {
      temporary.emplace();
      store_path = temporary->path() / "progress.db";
    }
    store_ = PrefStore::open(store_path, [this](const std::string& line) { log_.error(line); });
    recording_.emplace(*store_);
    launch();

    for (const Step& step : script) {
      try {
        // Overload resolution picks the play() for the step's type; a new kind of step does not
        // compile until it has one.
        std::visit([this](const auto& action) { play(action); }, step.action);
        store_->commit();
      } catch (const StepError& e) {
        // Adds the script's name and the step's place, and as a FileError it ends in exit code 2.
        throw FileError(options_.script.string(), step_place(step.index), e.what());
      }
    }
    // The scene goes before the store closes, because its components write through recording_,
    // which refers to that store.
    scene_.reset();
    // Progress the last save could not write is lost: exit 1, as for a store that cannot be used.
    if (const std::optional<std::string> lost = store_->close()) throw StoreError(*lost);
    return screenshot_failed_ ? 1 : 0;
  }

 private:
  void launch() {
    // The old scene is destroyed before the new one loads, so two scenes never work on the same
    // store at once.
    scene_.reset();
    Platform platform{*recording_, calendar_, browser_, settings_};
    scene_ = load_scene(options_.scene, registry_, platform, log_);
    // A new scene knows nothing of an earlier hold step, so the held state is handed over again.
    scene_->set_pointer_held(held_);
  }

  // ---- the steps ----

  void play(const step::Frames& s) {
    for (std::int64_t i = 0; i < s.count; ++i) {
      scene_->run_frame(kFrameTime);
      // Saves after each frame and not just after the step, so a long run of frames does not pile
      // up unsaved writes.
      store_->commit();
    }
  }

  void play(const step::Hold& s) {
    held_ = s.held;
    scene_->set_pointer_held(held_);
  }

  void play(const step::Press& s) {
    Object& object = resolve_object(s.ref);
    if (scene_->button(object) == nullptr) throw StepError("the object \"" + s.ref + "\" has no button");
    // A hidden button is a legitimate situation to script, so it gives a message and the run goes
    // on; an object without a button is a mistake in the script and ends it.
    if (!scene_->press(object)) std::cerr << "boingy run: the button \"" << s.ref << "\" is not shown; not pressed\n";
  }

  void play(const step::Type& s) {
    Object& object = resolve_object(s.ref);
    if (object.text_label() == nullptr) throw StepError("the object \"" + s.ref + "\" has no text label");
    object.text_label()->text = s.text;
  }

  void play(const step::Send& s) {
    try {
      scene_->send(s.name, s.message);
    } catch (const WiringError& e) {
      scene_->report(std::string("script step: ") + e.what());
    }
    // Unlike call() and enter_zone(), the scene's send() does not deliver the physics events it
    // causes. They are delivered here, also after a reported error, so the next step does not
    // start with them pending.
    scene_->deliver_physics_events();
  }

  void play(const step::Call& s) { call(s.path); }

  void play(const step::Enter& s) {
    Object& object = resolve_object(s.ref);
    if (!object.visible()) std::cerr << "boingy run: the zone \"" << s.ref << "\" is not shown; no entry\n";
    scene_->enter_zone(object);
  }

  void play(const step::SetDate& s) { calendar_.fix(s.date); }

  void play(const step::Prefs& s) {
    // Written straight to the preference store, past the recorder, so the `writes` query shows the
    // game's own writes and not the script's.
    for (const auto& [key, value] : s.values) store_->set_int(key, value);
  }

  void play(const step::Restart&) {
    scene_.reset();
    // What the old scene wrote, up to its destruction, is committed before the new scene reads the
    // store.
    store_->commit();
    launch();
  }

  void play(const step::Dump& s) {
    // The line is put together by hand because a json object would sort its keys and merge
    // duplicates; this way the answers keep the order of the queries. It is printed only when
    // every query has been answered, so a failing one leaves no partial line.
    std::string line = "{";
    for (const std::string& q : s.queries) {
      // The opening brace alone has size 1, so the first entry gets no comma.
      if (line.size() > 1) line += ',';
      line += dump(json(q)) + ":" + dump_line(query(q));
    }
    out_ << line << "}\n" << std::flush;
  }

  // A screenshot not wholly written is said at once, the run goes on, and it ends with exit 1.
  void play(const step::Screenshot& s) {
    std::optional<std::string> problem;
    if (!options_.screenshot) {
      // A missing renderer sets no problem, so the exit code stays 0.
      std::cerr << "boingy run: this build has no renderer; the screenshot " << s.path << " was not taken\n";
    } else if (store_->holds_file(s.path)) {
      problem = "it is the progress store's own file, which is never written over";
    } else {
      problem = options_.screenshot(*scene_, s.path);
    }
    if (problem) {
      std::cerr << "boingy run: the screenshot " << s.path << " was not taken: " << *problem << '\n';
      screenshot_failed_ = true;
    }
  }

  // ---- references ----

  // The object a path starts with, and the tokens left after it. "@Type" is the first object in
  // scene order that carries a Type. A token after it that names a field or an operation of that
  // Type belongs to the component (`@CurrencySystem.coins`, `@PauseNow.StartGame`); else the path
  // goes on from the object as after a name (`@CoinCollect.shown`), and alone it is the object.
  std::pair<Object*, std::vector<std::string>> start(const std::string& path) {
    std::vector<std::string> tokens = split(path);
    const std::string head = tokens.front();
    tokens.erase(tokens.begin());
    if (!head.empty() && head[0] == '@') {
      const std::string type = head.substr(1);
      for (const auto& object : scene_->objects()) {
        const Component* c = component_of(*object, type);
        if (c == nullptr) continue;
        // Puts the type back in front, so the rest looks the same as after a name:
        // "@CurrencySystem.coins" leaves "CurrencySystem", "coins".
        if (!tokens.empty() && goes_to_component(*object, *c, tokens)) tokens.insert(tokens.begin(), type);
        return {object.get(), tokens};
      }
      throw StepError("no object carries a component \"" + type + "\"");
    }
    // All ids are tried before any name, so an id wins even over an object earlier in the scene
    // with that name. Hidden objects are found too.
    for (const auto& object : scene_->objects()) {
      if (object->id() == head) return {object.get(), tokens};
    }
    for (const auto& object : scene_->objects()) {
      if (object->name() == head) return {object.get(), tokens};
    }
    throw StepError("no object has the id or name \"" + head + "\"");
  }

  // Whether the tokens after "@Type" are read through that component. A name of neither is read
  // through it too, unless it is an object's property or another of its components, so that a
  // misspelt field is reported as one.
  static bool goes_to_component(const Object& object, const Component& c, const std::vector<std::string>& rest) {
    // The caller makes sure that at least one token is left.
    const std::string& next = rest.front();
    if (c.type().field(next) != nullptr || c.type().operation(next) != nullptr) return true;
    // A property can only end a path, so its name counts as one only when it is the last token.
    const bool property =
        rest.size() == 1 && std::find(std::begin(kProperties), std::end(kProperties), next) != std::end(kProperties);
    return !property && component_of(object, next) == nullptr;
  }

  static Component* component_of(const Object& object, const std::string& type) {
    for (Component* c : object.components()) {
      if (c->type().name() == type) return c;
    }
    return nullptr;
  }

  Component& need_component(const Object& object, const std::string& type) {
    Component* c = component_of(object, type);
    if (c == nullptr) throw StepError("the object \"" + object.label_name() + "\" carries no component \"" + type + "\"");
    return *c;
  }

  const FieldInfo& need_field(Component& c, const std::string& name) {
    const FieldInfo* f = c.type().field(name);
    if (f == nullptr) throw StepError(c.type().name() + " has no field \"" + name + "\"");
    return *f;
  }

  // Follows "Component.field" pairs through object fields while more than `keep` tokens remain.
  Object* hop(Object* object, std::vector<std::string>& rest, std::size_t keep) {
    // Each round uses up two tokens. With keep 2, "Shop.target.Wallet.coins" after the object's
    // name hops once and leaves "Wallet.coins", and "Shop.target.shown" leaves "shown". With keep
    // 1, "Shop.target" hops as well, so the path ends on the object it refers to.
    while (rest.size() > keep) {
      if (rest.size() < 2) break;
      Component& c = need_component(*object, rest[0]);
      const FieldInfo& f = need_field(c, rest[1]);
      const json target = field_json(c, f, scene_->objects());
      if (!holds_reference(f.kind)) {
        throw StepError("the field \"" + rest[1] + "\" of " + rest[0] + " holds no object to go on from");
      }
      // This must come before referenced(): an empty label or body reference would there equal the
      // null of the first object that has none.
      if (target.is_null()) {
        throw StepError("the field \"" + rest[1] + "\" of " + rest[0] + " on \"" + object->label_name() + "\" is empty");
      }
      object = referenced(c, f);
      rest.erase(rest.begin(), rest.begin() + 2);
    }
    return object;
  }

  Object* referenced(Component& c, const FieldInfo& f) {
    // The address is untyped, so each cast below is reached only after the field's kind has been
    // checked. A label or body reference leads to the object that carries it.
    void* at = f.address(c);
    for (const auto& o : scene_->objects()) {
      if ((f.kind == FieldKind::Object && static_cast<Ref<Object>*>(at)->get() == o.get()) ||
          (f.kind == FieldKind::Label && static_cast<Ref<TextLabel>*>(at)->get() == o->text_label()) ||
          (f.kind == FieldKind::BodyRef && static_cast<Ref<Body>*>(at)->get() == o->body())) {
        return o.get();
      }
    }
    throw StepError("the field \"" + f.name + "\" holds an object that is not in the scene");
  }

  Object& resolve_object(const std::string& ref) {
    auto [object, rest] = start(ref);
    object = hop(object, rest, 1);
    // A leftover token means the path stopped halfway, as in "Name.Component" without a field.
    if (!rest.empty()) throw StepError("\"" + ref + "\" does not name an object");
    return *object;
  }

  void call(const std::string& text) {
    auto [object, rest] = start(text);
    object = hop(object, rest, 2);
    if (rest.size() != 2) throw StepError("\"" + text + "\" is not of the form REF.Component.Operation");
    Component& c = need_component(*object, rest[0]);
    const Operation* op = c.type().operation(rest[1]);
    if (op == nullptr) throw StepError(rest[0] + " has no operation \"" + rest[1] + "\"");
    // Unlike a press, this does not ask whether the object is shown: the operation runs on a
    // hidden one too.
    scene_->call(c, *op);
  }

  // ---- queries ----

  json query(const std::string& q) {
    if (q == "writes") {
      json out = json::array();
      for (const auto& [key, value] : recording_->writes) out.push_back(json::array({key, value}));
      // Reading empties the list, so each `writes` query answers with the writes since the one
      // before.
      recording_->writes.clear();
      return out;
    }
    if (q == "log") return log_.take();
    if (q == "browser") return browser_.addresses;
    if (q == "timeScale") return float_json(scene_->time_scale());
    if (q == "frame") return scene_->frames();
    // Handled before the path is split, so a key may itself contain dots. A key the store does not
    // have gives null.
    if (q.rfind("prefs.", 0) == 0) {
      auto value = store_->find(q.substr(6));
      return value ? json(*value) : json(nullptr);
    }
    auto [object, rest] = start(q);
    object = hop(object, rest, 2);
    // Two tokens left are a component and its field, whose value is the answer even when it is a
    // reference; one token left is a property of the object.
    if (rest.size() == 2) {
      Component& c = need_component(*object, rest[0]);
      return field_json(c, need_field(c, rest[1]), scene_->objects());
    }
    if (rest.size() != 1) throw StepError("\"" + q + "\" is not a query");
    return property(*object, rest[0], q);
  }

  json property(Object& object, const std::string& name, const std::string& q) {
    auto vec = [](Vec3 v) { return json::array({float_json(v.x), float_json(v.y), float_json(v.z)}); };
    if (name == "shown") return object.shown();
    if (name == "visible") return object.visible();
    if (name == "drawn") {
      const Look* look = scene_->look(object);
      // Stricter than `visible`: the object also needs a look, and the look's condition, if it has
      // one, must hold at this moment.
      return object.visible() && look != nullptr && (!look->condition || look->condition->holds());
    }
    if (name == "position") return vec(object.position());
    if (name == "scale") return vec(object.scale());
    if (name == "velocity") {
      if (object.body() == nullptr) return nullptr;
      const Vec2 v = object.body()->velocity();
      return json::array({float_json(v.x), float_json(v.y)});
    }
    if (name == "text") return object.text_label() ? json(object.text_label()->text) : json(nullptr);
    if (name == "font") {
      const TextLabel* l = object.text_label();
      return l != nullptr && l->font ? json(*l->font) : json(nullptr);
    }
    if (name == "button") {
      json out = json::array();
      // Lists the bindings in the order a press runs them; an object without a button gives an
      // empty array, not an error.
      if (const auto* bindings = scene_->button(object)) {
        for (const Binding& b : *bindings) {
          out.push_back(b.component->object().label_name() + "." + b.component->type().name() + "." + b.operation->name);
        }
      }
      return out;
    }
    std::string known;
    for (std::string_view p : kProperties) known += (known.empty() ? "" : ", ") + std::string(p);
    throw StepError("\"" + q + "\": unknown query \"" + name + "\"; an object answers " + known);
  }

  const RunOptions& options_;
  const Registry& registry_;
  std::ostream& out_;
  Log log_;
  Settings settings_;
  ScriptCalendar calendar_;
  RecordingBrowser browser_;
  std::unique_ptr<PrefStore> store_;
  std::optional<RecordingStore> recording_;
  // Declared after the log, settings, calendar, browser and stores, so it is destroyed before them
  // when an exception skips the reset in run(). Keep it below them.
  std::unique_ptr<Scene> scene_;
  bool held_ = false;
  bool screenshot_failed_ = false;
};

}  // namespace

// Only file and store errors become exit codes; any other exception passes on to the caller.
int run_scenario(const RunOptions& options, const Registry& registry, std::ostream& out) {
  try {
    ScenarioRun run(options, registry, out);
    return run.run();
  } catch (const FileError& e) {
    std::cerr << e.what() << '\n';
    return 2;
  } catch (const StoreError& e) {
    std::cerr << "boingy run: " << e.what() << '\n';
    return 1;
  }
}

}  // namespace boingy
