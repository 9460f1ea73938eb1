/*
 * Plays a JSON script of steps against a loaded scene and prints what the script asks to see. The
 * whole script is checked for shape first, so running a step need only deal with names that do not
 * exist. Steps then run in order on one scene, which talks to a preference store, a calendar and a
 * browser owned by the runner; those outlive the scene, so a restart reloads the scene but keeps
 * them. Dotted references are turned into an object and leftover tokens, which the steps and the
 * dump queries share. Errors end the run as an exit code, while a press on a hidden button or a
 * screenshot not taken is only noted on stderr.
 */
#include "engine/runner.h"

#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/field_values.h"
#include "engine/json_file.h"
#include "engine/scene_loader.h"
#include "platform/calendar.h"
#include "platform/file_error.h"
#include "platform/settings_file.h"
#include "platform/store.h"
#include "scene/wiring_error.h"

namespace boingy {

using nlohmann::json;

namespace {

// Simulated seconds per frame, passed in rather than measured, so 50 frames make one second of
// game time however long they take to compute.
constexpr double kFrameTime = 0.02;
// A script asking for more frames than this in one step is surely a mistake.
constexpr std::int64_t kMaxFramesPerStep = 10'000'000;

// The calendar reads the system's local date until a `date` step fixes it.
class ScriptCalendar final : public Calendar {
 public:
  // A fixed date does not move on with the frames; it holds until another `date` step replaces it,
  // through restarts too, since the runner owns the calendar.
  Date today() const override { return fixed_ ? *fixed_ : system_.today(); }
  void fix(Date d) { fixed_ = d; }

 private:
  SystemCalendar system_;
  std::optional<Date> fixed_;
};

// The runner opens no browser: it records every address the game asked for.
class RecordingBrowser final : public Browser {
 public:
  // The address is copied into a string, because the view need not outlive the call.
  void open(std::string_view address) override { addresses.emplace_back(address); }
  std::vector<std::string> addresses;
};

// Forwards to the preference store and keeps the game's writes, in order, for the `writes` query.
class RecordingStore final : public Store {
 public:
  explicit RecordingStore(PrefStore& base) : base_(base) {}
  std::int32_t get_int(std::string_view key, std::int32_t fallback) const override {
    return base_.get_int(key, fallback);
  }
  void set_int(std::string_view key, std::int32_t value) override {
    // The store is written first, so a write that throws is not recorded. A write is recorded even
    // if it repeats the value already held.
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
    // mkdtemp overwrites the X's in place, so it needs a writable string, and the finished name is
    // read back from that same string.
    std::string pattern = (std::filesystem::temp_directory_path() / "boingy-run-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw StoreError("cannot create a temporary folder for the store");
    path_ = pattern;
  }
  ~TemporaryFolder() {
    std::error_code ec;
    // The error_code overload is used because a destructor must not throw; a folder that cannot be
    // removed is left behind silently.
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Splits at each dot and keeps empty parts: "a..b" gives "a", "", "b", and "" gives one empty
// part. The result is therefore never empty, which lets start() take the front without a check.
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

// Writes compact JSON on one line. Bytes that are not valid UTF-8 are replaced, where the default
// handler would throw.
std::string dump(const json& value) { return value.dump(-1, ' ', false, json::error_handler_t::replace); }

// ---- the script's shape, checked before anything runs ----

// What a query may ask of an object itself.
const std::string_view kProperties[] = {"shown", "visible", "drawn", "position", "scale", "velocity", "text", "font", "button"};

// A verb added here also needs its value checked in step_shape_problem and a branch in run_step;
// without the branch the step would pass the check and do nothing but commit.
const char* const kVerbs[] = {"frames", "hold", "press", "type", "send", "call", "enter",
                              "date", "prefs", "restart", "dump", "screenshot"};

// Gives the first problem found in one step, or none. run_step reads values without checking their
// types again, so whatever it takes for granted has to be settled here.
std::optional<std::string> step_shape_problem(const json& step) {
  if (!step.is_object()) return std::string("expected an object with one verb key, found ") + json_kind(step);
  std::string verb;
  for (const auto& [key, value] : step.items()) {
    // The key is captured through a named reference because C++17 does not let a lambda capture a
    // structured binding directly.
    const bool known = std::find_if(std::begin(kVerbs), std::end(kVerbs),
                                    [&name = key](const char* v) { return name == v; }) != std::end(kVerbs);
    // These two keys are companions of a verb, not verbs. Whether they belong is decided below,
    // once the verb is known.
    if (key == "text" || key == "message") continue;
    if (!known) return "unknown verb \"" + key + "\"";
    if (!verb.empty()) return "a step has one verb, found \"" + verb + "\" and \"" + key + "\"";
    verb = key;
  }
  if (verb.empty()) return std::string("a step needs a verb");
  const json& v = step.at(verb);
  auto expect_string = [&](const char* what) -> std::optional<std::string> {
    if (v.is_string()) return std::nullopt;
    return "\"" + verb + "\" expects " + what + ", found " + json_kind(v);
  };
  // Checks the companion keys both ways: one that is listed must be present, and one that is not
  // must be absent. So {"press": "Play", "text": "x"} is refused, and so is a `type` step without
  // "text".
  auto extra = [&](std::initializer_list<const char*> allowed) -> std::optional<std::string> {
    for (const char* k : {"text", "message"}) {
      const bool ok = std::find_if(allowed.begin(), allowed.end(), [&](const char* a) { return std::string(a) == k; }) !=
                      allowed.end();
      if (step.contains(k) && !ok) return "\"" + std::string(k) + "\" does not belong to a \"" + verb + "\" step";
      if (!step.contains(k) && ok) return "a \"" + verb + "\" step needs \"" + k + "\"";
    }
    return std::nullopt;
  };
  if (verb == "type") {
    if (auto p = extra({"text"})) return p;
    if (!step.at("text").is_string()) return std::string("\"text\" expects a string");
    return expect_string("a reference to an input field");
  }
  if (verb == "send") {
    if (auto p = extra({"message"})) return p;
    if (!step.at("message").is_string()) return std::string("\"message\" expects a string");
    return expect_string("an object name");
  }
  if (auto p = extra({})) return p;
  if (verb == "frames") {
    // The type test comes first, so the numbers are never read from a string or a fraction. 0 and
    // 10000000 pass; -1 and 10000001 are refused.
    if (!v.is_number_integer() || v.get<std::int64_t>() < 0 || (v.is_number_unsigned() && v.get<std::uint64_t>() > kMaxFramesPerStep) ||
        v.get<std::int64_t>() > kMaxFramesPerStep) {
      return "\"frames\" expects a whole number from 0 to " + std::to_string(kMaxFramesPerStep) + ", found " + json_brief(v);
    }
    return std::nullopt;
  }
  if (verb == "hold") return v.is_boolean() ? std::nullopt : std::optional<std::string>("\"hold\" expects a bool");
  if (verb == "restart") {
    return v.is_boolean() && v.get<bool>() ? std::nullopt : std::optional<std::string>("\"restart\" expects true");
  }
  if (verb == "date") {
    if (!v.is_string() || !parse_date(v.get<std::string>())) {
      return "\"date\" expects a real date \"YYYY-MM-DD\", found " + json_brief(v);
    }
    return std::nullopt;
  }
  if (verb == "prefs") {
    if (!v.is_object()) return std::string("\"prefs\" expects an object of key to 32-bit integer");
    for (const auto& [key, value] : v.items()) {
      // The parser keeps non-negative integers as unsigned, so each sign is compared in its own
      // type. 2147483647 and -2147483648 pass, 2147483648 does not. The narrowing cast in run_step
      // relies on this range.
      if (!value.is_number_integer() ||
          (value.is_number_unsigned() ? value.get<std::uint64_t>() > 2147483647u
                                      : (value.get<std::int64_t>() > 2147483647 || value.get<std::int64_t>() < -2147483648LL))) {
        return "\"prefs\": the value of \"" + key + "\" must be a 32-bit integer, found " + json_brief(value);
      }
    }
    return std::nullopt;
  }
  if (verb == "dump") {
    if (!v.is_array()) return std::string("\"dump\" expects an array of queries");
    for (const json& q : v) {
      if (!q.is_string() || q.get<std::string>().empty()) return "\"dump\": each query is a non-empty string, found " + json_brief(q);
    }
    return std::nullopt;
  }
  // The verbs left are press, call, enter and screenshot, and each takes one string.
  return expect_string(verb == "screenshot" ? "a file path" : "a reference");
}

// ---- running ----

class Runner {
 public:
  Runner(const RunOptions& options, const Registry& registry, std::ostream& out)
      : options_(options), registry_(registry), out_(out) {}

  int run() {
    std::vector<json> script = read_script(options_.script);
    if (options_.settings) settings_ = load_settings(*options_.settings);

    std::optional<TemporaryFolder> temporary;
    std::filesystem::path store_path;
    if (options_.store) {
      store_path = *options_.store;
    } else {
      // Lives until run() returns, so on the normal path the store inside it has been closed
      // before the folder is removed.
      temporary.emplace();
      store_path = temporary->path() / "progress.db";
    }
    store_ = PrefStore::open(store_path, [this](const std::string& line) { log_.error(line); });
    // Can only be made once the store is open, as it keeps a reference to it; the store must not
    // be replaced afterwards.
    recording_.emplace(*store_);
    launch();

    for (std::size_t i = 0; i < script.size(); ++i) {
      try {
        run_step(script[i]);
      } catch (const StepError& e) {
        // Steps are counted from 0, as in the shape check. Turning the error into a FileError here
        // gives a wrong name the same exit code as a malformed script.
        throw FileError(options_.script.string(), "step " + std::to_string(i), e.what());
      }
    }
    // The scene holds on to the recording store, so it goes before the store underneath is closed.
    scene_.reset();
    // Progress the last save could not write is lost: exit 1, as for a store that cannot be used.
    if (const std::optional<std::string> lost = store_->close()) throw StoreError(*lost);
    return 0;
  }

 private:
  void launch() {
    // Dropped before loading, since the assignment below would destroy the old scene only after
    // the new one was built, and the two would share the store for a while. The held pointer is
    // then handed to the new scene, so a `hold` outlasts a restart.
    scene_.reset();
    Platform platform{*recording_, calendar_, browser_, settings_};
    scene_ = load_scene(options_.scene, registry_, platform, log_);
    scene_->set_pointer_held(held_);
  }

  void run_step(const json& step) {
    const std::string verb = verb_of(step);
    const json& v = step.at(verb);
    if (verb == "frames") {
      const std::int64_t n = v.get<std::int64_t>();
      for (std::int64_t i = 0; i < n; ++i) {
        scene_->run_frame(kFrameTime);
        // Committed after each frame, so a long `frames` step does not gather all its writes into
        // one commit at the end.
        store_->commit();
      }
    } else if (verb == "hold") {
      held_ = v.get<bool>();
      scene_->set_pointer_held(held_);
    } else if (verb == "press") {
      Object& object = resolve_object(v.get<std::string>());
      // An object without a button is a mistake in the script and ends the run; a button that is
      // merely not shown gets a warning and the script goes on.
      if (scene_->button(object) == nullptr) throw StepError("the object \"" + v.get<std::string>() + "\" has no button");
      if (!scene_->press(object)) {
        std::cerr << "boingy run: the button \"" << v.get<std::string>() << "\" is not shown; not pressed\n";
      }
    } else if (verb == "type") {
      Object& object = resolve_object(v.get<std::string>());
      if (object.text_label() == nullptr) throw StepError("the object \"" + v.get<std::string>() + "\" has no text label");
      object.text_label()->text = step.at("text").get<std::string>();
    } else if (verb == "send") {
      try {
        scene_->send(v.get<std::string>(), step.at("message").get<std::string>());
      } catch (const WiringError& e) {
        // A message that cannot be delivered is reported through the scene and does not stop the
        // script. The physics events below are delivered in either case.
        scene_->report(std::string("script step: ") + e.what());
      }
      scene_->deliver_physics_events();
    } else if (verb == "call") {
      call(v.get<std::string>());
    } else if (verb == "enter") {
      Object& object = resolve_object(v.get<std::string>());
      if (!object.visible()) std::cerr << "boingy run: the zone \"" << v.get<std::string>() << "\" is not shown; no entry\n";
      scene_->enter_zone(object);
    } else if (verb == "date") {
      calendar_.fix(*parse_date(v.get<std::string>()));
    } else if (verb == "prefs") {
      // Goes to the store itself and not through the recorder, so values set by the script do not
      // show up among the game's writes.
      for (const auto& [key, value] : v.items()) store_->set_int(key, static_cast<std::int32_t>(value.get<std::int64_t>()));
    } else if (verb == "restart") {
      scene_.reset();
      // Any write made while the old scene was taken down is committed before the new scene is
      // loaded.
      store_->commit();
      launch();
    } else if (verb == "dump") {
      // Built by hand because a json object would sort its keys and drop repeats; here the answers
      // keep the order of the queries. Nothing is printed until the last query is answered, so a
      // query that fails leaves no partial line.
      std::string line = "{";
      for (const json& q : v) {
        if (line.size() > 1) line += ',';
        line += dump(q) + ":" + dump_line(query(q.get<std::string>()));
      }
      out_ << line << "}\n" << std::flush;
    } else if (verb == "screenshot") {
      if (!options_.screenshot) {
        std::cerr << "boingy run: this build has no renderer; the screenshot " << v.get<std::string>()
                  << " was not taken\n";
      } else if (auto problem = options_.screenshot(*scene_, v.get<std::string>())) {
        std::cerr << "boingy run: the screenshot " << v.get<std::string>() << " was not taken: " << *problem << '\n';
      }
    }
    store_->commit();
  }

  static std::string verb_of(const json& step) {
    for (const auto& [key, value] : step.items()) {
      if (key != "text" && key != "message") return key;
    }
    return {};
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
        // Putting the type back makes "@CurrencySystem.coins" read like
        // "Name.CurrencySystem.coins", so the code after this needs only one form.
        if (!tokens.empty() && goes_to_component(*object, *c, tokens)) tokens.insert(tokens.begin(), type);
        return {object.get(), tokens};
      }
      throw StepError("no object carries a component \"" + type + "\"");
    }
    // Ids are searched through the whole scene before names, so an object whose id matches wins
    // over an earlier one that only has the name.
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
    const std::string& next = rest.front();
    // Tested before the property names, so a field called "text" hides the object's own text when
    // reached through "@Type".
    if (c.type().field(next) != nullptr || c.type().operation(next) != nullptr) return true;
    // A property can only be the last token. In "@T.text.x" the word "text" is therefore taken as
    // a field of T, and the error names it.
    const bool property = rest.size() == 1 && std::find(std::begin(kProperties), std::end(kProperties), next) !=
                                                  std::end(kProperties);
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
    // Each round uses up two tokens. With keep 2, "Component.field.shown" hops once and leaves
    // "shown", while "Component.field" stays for the caller to read. With keep 1 the same pair is
    // followed, leaving nothing.
    while (rest.size() > keep) {
      if (rest.size() < 2) break;
      Component& c = need_component(*object, rest[0]);
      const FieldInfo& f = need_field(c, rest[1]);
      const json target = field_json(c, f, scene_->objects());
      if (!holds_reference(f.kind)) {
        throw StepError("the field \"" + rest[1] + "\" of " + rest[0] + " holds no object to go on from");
      }
      // This check must come before referenced(), which would match an empty label or body
      // reference to the first object that has no label or body.
      if (target.is_null()) {
        throw StepError("the field \"" + rest[1] + "\" of " + rest[0] + " on \"" + object->label_name() + "\" is empty");
      }
      object = referenced(c, f);
      rest.erase(rest.begin(), rest.begin() + 2);
    }
    return object;
  }

  // Finds the object that is, or owns, what the field points to, by comparing addresses across the
  // scene. The casts are only valid for the kind tested beside them, and the reference must not be
  // empty.
  Object* referenced(Component& c, const FieldInfo& f) {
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
    // One token is left over when a reference ends in a property or a bare component, such as
    // "Play.shown"; that is no object.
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
    scene_->call(c, *op);
  }

  // ---- queries ----

  json query(const std::string& q) {
    // The fixed query words are tried before any object, so an object called "prefs" can be
    // reached by its id but not by that name.
    if (q == "writes") {
      json out = json::array();
      for (const auto& [key, value] : recording_->writes) out.push_back(json::array({key, value}));
      // Reading the writes empties the list, so each `writes` query tells only what came since the
      // last one. The browser's addresses, by contrast, add up over the whole run.
      recording_->writes.clear();
      return out;
    }
    if (q == "log") return log_.take();
    if (q == "browser") return browser_.addresses;
    if (q == "timeScale") return float_json(scene_->time_scale());
    if (q == "frame") return scene_->frames();
    if (q.rfind("prefs.", 0) == 0) {
      // Everything after the first dot is the key, so "prefs.a.b" looks up "a.b". A key that is
      // not stored answers null, which tells it apart from a stored 0.
      auto value = store_->find(q.substr(6));
      return value ? json(*value) : json(nullptr);
    }
    auto [object, rest] = start(q);
    object = hop(object, rest, 2);
    if (rest.size() == 2) {
      Component& c = need_component(*object, rest[0]);
      return field_json(c, need_field(c, rest[1]), scene_->objects());
    }
    // After hopping, one or two tokens remain unless the query was a bare object reference; only
    // that case ends here.
    if (rest.size() != 1) throw StepError("\"" + q + "\" is not a query");
    return property(*object, rest[0], q);
  }

  // Answers one property of an object. The names must agree with kProperties, which also decides
  // how "@Type" paths are read and is listed in the error below.
  json property(Object& object, const std::string& name, const std::string& q) {
    auto vec = [](Vec3 v) { return json::array({float_json(v.x), float_json(v.y), float_json(v.z)}); };
    if (name == "shown") return object.shown();
    if (name == "visible") return object.visible();
    if (name == "drawn") {
      const Look* look = scene_->look(object);
      // Stricter than visible: an object without a look is not drawn, and a look with a condition
      // counts only while the condition holds.
      return object.visible() && look != nullptr && (!look->condition || look->condition->holds());
    }
    if (name == "position") return vec(object.position());
    if (name == "scale") return vec(object.scale());
    if (name == "velocity") {
      // Null means there is no body, as opposed to [0, 0] for a body at rest.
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
      // The array is empty both for an object without a button and for a button bound to nothing.
      json out = json::array();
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
  // Members are destroyed in reverse order, so the scene goes first, then the recorder, then the
  // store; the log, which the store's error callback writes to, outlives them.
  Log log_;
  Settings settings_;
  ScriptCalendar calendar_;
  RecordingBrowser browser_;
  std::unique_ptr<PrefStore> store_;
  std::optional<RecordingStore> recording_;
  std::unique_ptr<Scene> scene_;
  bool held_ = false;
};

}  // namespace

std::vector<json> read_script(const std::filesystem::path& path) {
  json script = read_json_file(path);
  if (!script.is_array()) throw FileError(path.string(), "top level", std::string("expected an array of steps, found ") + json_kind(script));
  // Problems are gathered over all steps and thrown together, so a script with several mistakes
  // shows them in one run. An empty array is a valid script.
  std::vector<Problem> problems;
  for (std::size_t i = 0; i < script.size(); ++i) {
    if (auto p = step_shape_problem(script[i])) problems.push_back({"step " + std::to_string(i), *p});
  }
  if (!problems.empty()) throw FileError(path.string(), std::move(problems));
  // Moved out step by step: copying a JSON value walks it recursively.
  std::vector<json> steps;
  steps.reserve(script.size());
  for (json& step : script) steps.push_back(std::move(step));
  return steps;
}

// Returns 0 when the script ran to its end, 2 for a problem in an input file or a step, and 1 for
// a store that could not be used or lost progress. Exceptions of other types pass through to the
// caller.
int run_scenario(const RunOptions& options, const Registry& registry, std::ostream& out) {
  try {
    Runner runner(options, registry, out);
    return runner.run();
  } catch (const FileError& e) {
    std::cerr << e.what() << '\n';
    return 2;
  } catch (const StoreError& e) {
    std::cerr << "boingy run: " << e.what() << '\n';
    return 1;
  }
}

}  // namespace boingy
