/*
 * Turns a scene's JSON file into a Scene, or throws a FileError that lists the problems found. One
 * recursive walk makes the object tree and the tables of ids and names, and notes in pending_ the
 * values left for later; passes over pending_ then check world values and add bodies, components
 * and button bindings, in that order. References are looked up in tables the walk fills, so
 * nothing may resolve one before the walk ends. Readers append to a shared list of problems and
 * carry on, so one load can report many. pending_ and feedback_ point into the parsed JSON, which
 * must outlive the loader.
 */
#include "engine/scene_loader.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <unordered_set>

#include "engine/field_values.h"
#include "engine/json_file.h"

namespace boingy {

using nlohmann::json;

namespace {

// Deeper trees than this are refused rather than walked recursively.
constexpr int kMaxDepth = 100;
// Coordinates and sizes beyond the physics' world are refused, as written and as composed.
constexpr double kMaxCoordinate = kWorldLimit;

// An object read, for the passes after the tree is made. Its place in the file is composed from
// its parent's only when a problem is reported there.
struct PendingObject {
  // Owned by the scene, which holds each object by its own pointer, so this stays valid while more
  // objects are added.
  Object* object;
  std::size_t parent;  // in the loader's pending_, kTopLevel for one of "objects"
  std::size_t index;   // in its parent's "children", or in "objects"
  // Its values of the keys that the later passes read, null where absent.
  const json* body;
  // This and the other value pointers lead into the parsed file and are not owned.
  const json* collider;
  const json* components;
  const json* button;
};

// The keys an object may have, in the order the messages list them.
enum ObjectKey {
  // The order must match kObjectKeyNames: add_object turns a name's position there into one of
  // these values.
  kName,
  kId,
  kShown,
  kPosition,
  kScale,
  kTag,
  kChildren,
  kBody,
  kCollider,
  kText,
  kInput,
  kButton,
  kForward,
  kLook,
  kComponents,
  // Not a key but the number of them, which sizes the arrays below; a new key goes above it.
  kObjectKeys
};
// Indexed by ObjectKey: "scale" stands at position 4, the value of kScale. A name out of order
// would hand its value to another key's reader.
constexpr std::string_view kObjectKeyNames[kObjectKeys] = {"name",  "id",       "shown",   "position", "scale",
                                                           "tag",   "children", "body",    "collider", "text",
                                                           "input", "button",   "forward", "look",     "components"};
// The largest std::size_t, which no index into pending_ can reach.
constexpr std::size_t kTopLevel = static_cast<std::size_t>(-1);

// `relative`, a place inside the value at `base` ("look.size[0]", "[2]", or "" for that value),
// as a place in the file.
std::string placed(const std::string& base, const std::string& relative) {
  // A problem with the object as a whole, such as a missing name, has the empty place and gets the
  // object's own.
  if (relative.empty()) return base;
  return relative.front() == '[' ? base + relative : json_key(base, relative);
}

// Reads one file into one scene: load() is called once, and resolve() can be used after it for
// references outside the objects. Objects are added to the scene even when parts of them are
// faulty, so a scene whose loader has problems must be thrown away, as load_scene does.
class Loader {
 public:
  // The sprite folder is taken from the member file_, not from the parameter, which has been moved
  // from by then. This relies on file_ being declared before sprites_, since members are
  // initialised in that order.
  Loader(std::string file, const Registry& registry, Scene& scene)
      : file_(std::move(file)), sprites_(std::filesystem::path(file_).parent_path()), registry_(registry), scene_(scene) {}

  // A single entry makes load_scene throw. Entries are appended and never removed, which is what
  // lets a Mark be a pair of counts.
  std::vector<Problem> problems;
  // These do not stop the load; load_scene hands them to its caller only when it succeeds.
  std::vector<Problem> warnings;

  // Runs the passes in the order they depend on each other. A fault in one object does not end the
  // load; only a root that is not an object, or "objects" that is missing or not an array, does.
  void load(const json& root) {
    if (!root.is_object()) {
      problem("top level", std::string("expected an object with \"objects\", found ") + json_kind(root));
      return;
    }
    // The view and the sounds need no object to be read, so they are handled at once. The feedback
    // is only remembered here, as its references cannot be resolved yet. "objects" is read below
    // and "physics" by read_gravity, so both are just let through as known keys.
    for (const auto& [key, value] : root.items()) {
      if (key == "view") scene_.set_view(read_view(value, key, problems));
      else if (key == "sounds") scene_.set_sounds(read_sounds(value, key, problems));
      else if (key == "feedback") feedback_ = &value;
      else if (key != "objects" && key != "physics")
        problem(key, "unknown key; known keys are objects, physics, view, sounds, feedback");
    }
    auto objects = root.find("objects");
    if (objects == root.end()) {
      problem("top level", "the key \"objects\" is required");
      return;
    }
    if (!objects->is_array()) {
      problem("objects", std::string("expected an array of objects, found ") + json_kind(*objects));
      return;
    }
    // Depth 0 is an object directly in "objects". The walk is depth-first, so pending_ ends up
    // with each parent ahead of its children.
    for (std::size_t i = 0; i < objects->size(); ++i) add_object((*objects)[i], kTopLevel, i, nullptr, 0);
    // Composed before any body is made: Box2D must never see a world value out of range.
    for (std::size_t i = 0; i < pending_.size(); ++i) check_world(i);
    // Bodies before components, whose body fields refer to them; buttons after, since they name
    // components of objects anywhere in the file. Each object's readers are given places inside
    // it, which are placed in the file only for the problems they find.
    for (std::size_t i = 0; i < pending_.size(); ++i) {
      // Each object gets its own mark, and place_since must run before the next object is read, or
      // that one's problems would be placed under this one.
      const Mark mark = marked();
      read_physics(pending_[i], *pending_[i].object);
      place_since(mark, i);
    }
    for (std::size_t i = 0; i < pending_.size(); ++i) {
      const Mark mark = marked();
      read_components(pending_[i]);
      place_since(mark, i);
    }
    bind_buttons();
    // The feedback names buttons, so it is read once they are bound.
    if (feedback_ != nullptr) read_feedback(*feedback_, "feedback");
  }

 private:
  void problem(std::string place, std::string reason) { problems.push_back({std::move(place), std::move(reason)}); }

  // How many problems and warnings there were, to place those found after it.
  struct Mark {
    // Sizes of the two lists at one moment. As the lists only grow, the entries from these
    // positions on are the ones found since.
    std::size_t problems, warnings;
  };
  Mark marked() const { return {problems.size(), warnings.size()}; }

  // The place in the file of the object pending_[i], or of the `index`th child of pending_[parent].
  std::string place_of(std::size_t i) const { return child_place(pending_[i].parent, pending_[i].index); }
  // Climbs through the parents' indices, so the third child of the first top-level object is index
  // 2 in "children" of index 0 in "objects". The climb ends because a parent's index in pending_
  // is below its child's. It works for an object not yet in pending_, as long as its parent is
  // there.
  std::string child_place(std::size_t parent, std::size_t index) const {
    return parent == kTopLevel ? json_index("objects", index) : json_index(json_key(place_of(parent), "children"), index);
  }

  // The problems and warnings since `mark`, found with places inside the object pending_[i],
  // placed in the file.
  void place_since(Mark mark, std::size_t i) {
    // The usual case: with nothing to place, the path is not built.
    if (problems.size() == mark.problems && warnings.size() == mark.warnings) return;
    const std::string base = place_of(i);
    // Puts the object's place in front of each new entry, so it must run once over any entry: a
    // second run would add the prefix again.
    for (std::size_t k = mark.problems; k < problems.size(); ++k) problems[k].place = placed(base, problems[k].place);
    for (std::size_t k = mark.warnings; k < warnings.size(); ++k) warnings[k].place = placed(base, warnings[k].place);
  }

  // Returns the number, or nothing after reporting why at `place`. The limit is on the absolute
  // value and is inclusive: with 1000, both 1000 and -1000 pass and 1000.5 does not.
  std::optional<double> number(const json& v, const std::string& place, double limit = kMaxCoordinate) {
    if (!v.is_number()) {
      problem(place, std::string("expected a number, found ") + json_kind(v));
      return std::nullopt;
    }
    const double d = v.get<double>();
    if (!std::isfinite(d) || std::fabs(d) > limit) {
      problem(place, "the number " + json_brief(v) + " is out of range");
      return std::nullopt;
    }
    return d;
  }

  // Returns nothing if the length or any item is wrong, and reports each bad item rather than just
  // the first. `max` may not exceed 3, the number of slots below. With two items, z is not
  // written, so a caller for whom z matters has to set it.
  std::optional<Vec3> vector(const json& v, const std::string& place, std::size_t min, std::size_t max) {
    if (!v.is_array() || v.size() < min || v.size() > max) {
      problem(place, std::string("expected an array of ") + (min == max ? std::to_string(min) : "2 or 3") + " numbers, found " +
                         (v.is_array() ? "an array of " + std::to_string(v.size()) : json_kind(v)));
      return std::nullopt;
    }
    Vec3 out;
    float* slots[] = {&out.x, &out.y, &out.z};
    bool ok = true;
    for (std::size_t i = 0; i < v.size(); ++i) {
      // The place is made only for a problem.
      if (const json& item = v[i]; item.is_number()) {
        // The same test as number() with its default limit, done here so that a good item costs no
        // string for its place. The two tests must stay alike.
        if (const double d = item.get<double>(); std::isfinite(d) && std::fabs(d) <= kMaxCoordinate) {
          *slots[i] = static_cast<float>(d);
          continue;
        }
      }
      // Reached only by an item that failed the test above; number() is called to word the
      // problem.
      auto d = number(v[i], json_index(place, i));
      if (d) *slots[i] = static_cast<float>(*d);
      else ok = false;
    }
    if (!ok) return std::nullopt;
    return out;
  }

  // Accepts a string that is not empty and has no '.'. bind() depends on this: it splits
  // REF.Component.Operation at the dots, so an id or name with a dot in it could not be told from
  // the parts after it.
  std::optional<std::string> plain_name(const json& v, const std::string& place) {
    if (!v.is_string()) {
      problem(place, std::string("expected a string, found ") + json_kind(v));
      return std::nullopt;
    }
    std::string s = v.get<std::string>();
    if (s.empty()) {
      problem(place, "must not be empty");
      return std::nullopt;
    }
    if (s.find('.') != std::string::npos) {
      problem(place, "\"" + s + "\" contains a '.', which references use as a separator");
      return std::nullopt;
    }
    return s;
  }

  // Reads the `index`th child of pending_[parent_index] (or of "objects"), and its children.
  void add_object(const json& node, std::size_t parent_index, std::size_t index, Object* parent, int depth) {
    // No object is made for such a node, so place_since has nothing to work from and the full
    // place is given here.
    if (!node.is_object()) {
      problem(child_place(parent_index, index), std::string("expected an object, found ") + json_kind(node));
      return;
    }
    // Depth 100 is still read and depth 101 is refused, along with everything beneath it.
    if (depth > kMaxDepth) {
      problem(child_place(parent_index, index), "objects are nested more than " + std::to_string(kMaxDepth) + " deep");
      return;
    }
    // The object's own keys are read with places inside it: "" is the object itself.
    const Mark mark = marked();
    const std::string place;
    // One walk over the keys finds each one's value: looking each up by name costs more.
    const json* keys[kObjectKeys] = {};
    // `value` refers to the element inside the parsed file, not to a copy, so its address stays
    // good for the later passes.
    for (const auto& [key, value] : node.items()) {
      const std::string_view* known = std::find(std::begin(kObjectKeyNames), std::end(kObjectKeyNames), key);
      if (known != std::end(kObjectKeyNames)) {
        // The distance from the start of the names is the ObjectKey.
        keys[known - std::begin(kObjectKeyNames)] = &value;
      } else {
        problem(json_key(place, key),
                "unknown key; an object has name, id, shown, position, scale, tag, children, "
                "body, collider, text, input, button, forward, look, components");
      }
    }
    // An object with a missing or faulty name is still made, under "?", so that its other keys and
    // its children are checked in the same load. The problem reported below keeps the file from
    // being accepted.
    std::string name = "?";
    if (const json* it = keys[kName]; it == nullptr) {
      problem(place, "the key \"name\" is required");
    } else if (auto n = plain_name(*it, json_key(place, "name"))) {
      name = std::move(*n);
    }
    std::string id;
    // The id is entered in the table before the object exists, and this points to the entry to
    // fill in. Nothing else may be added to ids_ until that is done.
    Object** id_entry = nullptr;
    if (const json* it = keys[kId]) {
      if (auto n = plain_name(*it, json_key(place, "id"))) {
        id = std::move(*n);
        // An id already in the table keeps its entry, and `fresh` is false. The entry then leads
        // to the later object, which has no effect on a finished scene because the duplicate is a
        // problem.
        auto [entry, fresh] = ids_.try_emplace(id, nullptr);
        if (!fresh) problem(json_key(place, "id"), "the id \"" + id + "\" is used twice");
        id_entry = &entry->second;
      }
    }
    Object& object = scene_.add_object(name, std::move(id), parent);
    if (id_entry != nullptr) *id_entry = &object;
    // Every object is listed under its name, duplicates included. Sharing a name is no fault in
    // itself; resolve() objects only when a reference uses such a name.
    names_[object.name()].push_back(&object);

    Vec3 position{}, scale{1, 1, 1};
    if (const json* it = keys[kPosition]) {
      if (auto v = vector(*it, json_key(place, "position"), 2, 3)) position = *v;
    }
    if (const json* it = keys[kScale]) {
      if (auto v = vector(*it, json_key(place, "scale"), 2, 3)) {
        scale = *v;
        // A scale of [2, 3] becomes 2, 3, 1: vector() did not write z, and the depth is to stay
        // unscaled.
        if (it->size() == 2) scale.z = 1;
      }
    }
    // Called for every object, so one without these keys gets position 0 and scale 1. check_world
    // later reads the composed values that follow from this.
    object.set_local(position, scale);
    if (const json* it = keys[kShown]) {
      if (it->is_boolean()) object.set_own_flag(it->get<bool>());
      else problem(json_key(place, "shown"), std::string("expected a bool, found ") + json_kind(*it));
    }
    if (const json* it = keys[kTag]) {
      if (it->is_string()) object.set_tag(it->get<std::string>());
      else problem(json_key(place, "tag"), std::string("expected a string, found ") + json_kind(*it));
    }
    // Has to come before "input", which adds a label only if there is none: the other way round,
    // the check there would miss the text given here.
    if (keys[kText] != nullptr) read_text(*keys[kText], object);
    if (const json* it = keys[kInput]) {
      if (!it->is_boolean()) {
        problem(json_key(place, "input"), std::string("expected a bool, found ") + json_kind(*it));
      } else if (it->get<bool>()) {
        object.set_input_field(true);
        // An input field needs a label to hold what is typed, so one without "text" gets an empty
        // label.
        if (object.text_label() == nullptr) object.set_label(TextLabel{});
      }
    }
    if (keys[kForward] != nullptr) read_forwards(*keys[kForward], object);
    if (const json* it = keys[kLook]) {
      if (auto look = read_look(*it, "look", sprites_, problems)) {
        // The parent's look is already in the scene at this point, since an object's look is set
        // before its children are read. The object's own look is not, so its "screen" is tested
        // separately.
        if (look->anchor && !look->screen && !in_screen_space(parent)) {
          problem("look.anchor",
                  "an anchor places an object on the screen, and this one is drawn in the world: give its look, or "
                  "an ancestor's, \"screen\": true");
        }
        // Its "while" keeps its place for the problems of resolving it, once the file is read.
        if (look->condition) place_condition(*look->condition, child_place(parent_index, index));
        // Comes last because it moves the look away; the anchor check and the placing of the
        // condition need it whole.
        scene_.set_look(object, std::move(*look));
      }
    }
    // An index and not a reference, because reading the children appends to pending_ and may move
    // its elements.
    const std::size_t self = pending_.size();
    // Pushed before the children are read: they name this entry as their parent, and check_world
    // and child_place count on parents coming first.
    pending_.push_back({&object, parent_index, index, keys[kBody], keys[kCollider], keys[kComponents], keys[kButton]});

    if (const json* it = keys[kChildren]) {
      if (!it->is_array()) {
        problem(json_key(place, "children"), std::string("expected an array of objects, found ") + json_kind(*it));
        place_since(mark, self);
      } else {
        // The object's own problems are placed before any child is read. Done afterwards, the
        // range since `mark` would take in the children's problems too, which are already placed,
        // and prefix them a second time.
        place_since(mark, self);
        for (std::size_t i = 0; i < it->size(); ++i) add_object((*it)[i], self, i, &object, depth + 1);
      }
    } else {
      place_since(mark, self);
    }
  }

  // Conditions nest through `all` and `any`, and each carries a place of its own, so the whole
  // tree is rewritten. place_since cannot do this, as it sees only the lists of problems and
  // warnings.
  static void place_condition(DrawCondition& condition, const std::string& base) {
    condition.place = placed(base, condition.place);
    for (DrawCondition& c : condition.all) place_condition(c, base);
    for (DrawCondition& c : condition.any) place_condition(c, base);
  }

  // Whether `object` (or an ancestor) is drawn on the screen, as the front end's draw list reads it.
  bool in_screen_space(const Object* object) const {
    // Starts with `object` itself. A null pointer, the parent of a top-level object, gives false.
    for (; object != nullptr; object = object->parent()) {
      if (const Look* look = scene_.look(*object); look != nullptr && look->screen) return true;
    }
    return false;
  }

  // "forward": {"Bonus": "MainCamera"}: a message of that name reaching this object goes on to the
  // shown object of that name. Places inside the object, as read_text's.
  void read_forwards(const json& forward, Object& object) {
    const json* it = &forward;
    const std::string at = "forward";
    if (!it->is_object()) {
      problem(at, std::string("expected {\"Message\": \"ObjectName\"}, found ") + json_kind(*it));
      return;
    }
    for (const auto& [message, to] : it->items()) {
      // The target stays a name and is not resolved to one object here, so several objects may
      // bear it; it is held to the same rules as an object's name.
      if (auto name = plain_name(to, json_key(at, message))) scene_.forward(object, message, *name);
    }
  }

  void read_text(const json& text, Object& object) {
    const json* it = &text;
    const std::string at = "text";
    if (!it->is_object()) {
      problem(at, std::string("expected {\"value\": string, \"font\": string}, found ") + json_kind(*it));
      return;
    }
    TextLabel label;
    for (const auto& [key, value] : it->items()) {
      // The first two branches take good values, the third the same keys with a value of another
      // kind, and the last any other key. The order matters: moved up, the third would catch the
      // good values too.
      if (key == "value" && value.is_string()) label.text = value.get<std::string>();
      else if (key == "font" && value.is_string()) label.font = value.get<std::string>();
      else if (key == "value" || key == "font")
        problem(json_key(at, key), std::string("expected a string, found ") + json_kind(value));
      else problem(json_key(at, key), "unknown key; a text label has value, font");
    }
    // Set even after a problem above, so that a reference to this object is not also reported for
    // lacking a label.
    object.set_label(std::move(label));
  }

  // Places inside the object.
  void read_components(const PendingObject& p) {
    if (const json* it = p.components) {
      if (!it->is_array()) {
        problem("components", std::string("expected an array, found ") + json_kind(*it));
      } else {
        for (std::size_t i = 0; i < it->size(); ++i) read_component((*it)[i], json_index("components", i), *p.object);
      }
    }
  }

  // Runs after every component in the file has been added, since a button may name a component of
  // an object that comes later.
  void bind_buttons() {
    for (std::size_t i = 0; i < pending_.size(); ++i) {
      const PendingObject& p = pending_[i];
      if (p.button == nullptr) continue;
      const Mark mark = marked();
      bind_button_of(p, *p.button);
      place_since(mark, i);
    }
  }

 private:
  // Places inside the object.
  void bind_button_of(const PendingObject& p, const json& button) {
    const std::string at = "button";
    if (button.is_string()) {
      bind(*p.object, button.get<std::string>(), at);
    } else if (button.is_array()) {
      // Operations are bound in the order of the array, and a press runs them in that order. A
      // faulty entry is reported and the rest are still tried.
      for (std::size_t i = 0; i < button.size(); ++i) {
        if (button[i].is_string()) bind(*p.object, button[i].get<std::string>(), json_index(at, i));
        else problem(json_index(at, i), std::string("expected \"REF.Component.Operation\", found ") + json_kind(button[i]));
      }
    } else {
      problem(at, std::string("expected \"REF.Component.Operation\" or an array of them, found ") + json_kind(button));
    }
  }

  // Splits the text at its two dots: in "Door.Panel.Open" they are at 4 and 10, which gives the
  // reference "Door", the component "Panel" and the operation "Open". Each part is then looked up
  // in turn, and the first failure is the one reported.
  void bind(Object& object, const std::string& text, const std::string& place) {
    const std::size_t last = text.rfind('.');
    // A dot at position 0 can have none before it. It is tested for because 0 - 1 would wrap round
    // to npos and make rfind search the whole text, finding that same dot again.
    const std::size_t middle = last == std::string::npos || last == 0 ? std::string::npos : text.rfind('.', last - 1);
    // Exactly two dots are allowed: if the first dot is not the middle one there are three or
    // more, as in "a.b.c.d".
    if (middle == std::string::npos || text.find('.') != middle) {
      problem(place, "\"" + text + "\" is not of the form REF.Component.Operation");
      return;
    }
    const std::string ref = text.substr(0, middle);
    const std::string type = text.substr(middle + 1, last - middle - 1);
    const std::string op = text.substr(last + 1);
    std::string reason;
    Object* target = resolve(ref, reason);
    if (target == nullptr) {
      problem(place, reason);
      return;
    }
    Component* component = nullptr;
    // If the object carries several components of this type, the first is bound.
    for (Component* c : target->components()) {
      if (c->type().name() == type) {
        component = c;
        break;
      }
    }
    if (component == nullptr) {
      problem(place, "the object \"" + ref + "\" carries no component " + type);
      return;
    }
    const Operation* operation = component->type().operation(op);
    if (operation == nullptr) {
      problem(place, type + " has no operation \"" + op + "\"");
      return;
    }
    scene_.bind_button(object, Binding{component, operation});
  }

  // An object a REF names that carries a text label, or null with a problem at `place`.
  Object* labelled(const json& v, const std::string& place) {
    // A null result means the problem has been reported, so callers only mark their own value as
    // failed.
    if (!v.is_string()) {
      problem(place, std::string("expected a REF, found ") + json_kind(v));
      return nullptr;
    }
    std::string reason;
    Object* object = resolve(v.get<std::string>(), reason);
    if (object == nullptr) problem(place, reason);
    else if (object->text_label() == nullptr) problem(place, "the object \"" + v.get<std::string>() + "\" has no text label");
    else return object;
    return nullptr;
  }

  // Goes through all keys even after a fault, to report each of them, and returns an outcome only
  // if none was found.
  std::optional<FeedbackOutcome> read_outcome(const json& v, const std::string& at) {
    if (!v.is_object()) {
      problem(at, std::string(R"(expected {"note": REF, "text": "...", "cue": "...", "offset": [x, y]}, found )") + json_kind(v));
      return std::nullopt;
    }
    FeedbackOutcome outcome;
    bool ok = true, has_text = false;
    for (const auto& [key, value] : v.items()) {
      const std::string here = json_key(at, key);
      if (key == "note") {
        outcome.note = labelled(value, here);
        ok = ok && outcome.note != nullptr;
      } else if (key == "text") {
        // A separate flag, so that an empty text that was given is not taken for a missing one.
        if (value.is_string()) outcome.text = value.get<std::string>(), has_text = true;
        else ok = false, problem(here, std::string("expected a string, found ") + json_kind(value));
      } else if (key == "cue") {
        // The position in kCueNames is cast straight to a Cue, so the names must be in the order
        // of the enumerators.
        const auto known = std::find(kCueNames.begin(), kCueNames.end(), value.is_string() ? value.get<std::string>() : "");
        if (known != kCueNames.end()) outcome.cue = static_cast<Cue>(known - kCueNames.begin());
        else ok = false, problem(here, "expected a cue's name (\"no\", \"bonus\", ...), found " + json_brief(value));
      } else if (key == "offset") {
        if (auto o = vector(value, here, 2, 2)) outcome.offset = {o->x, o->y};
        else ok = false;
      } else {
        ok = false;
        problem(here, "unknown key; an outcome has note, text, cue, offset");
      }
    }
    // A "note" that is present but faulty was reported above, so only its absence counts here.
    if (v.find("note") == v.end() || !has_text) {
      problem(at, "an outcome needs a \"note\" and a \"text\"");
      ok = false;
    }
    return ok ? std::optional<FeedbackOutcome>(outcome) : std::nullopt;
  }

  // Needs the buttons bound, since it checks that each object named in "buttons" has one. A row
  // with a fault is left out of the list and the others are still read.
  void read_feedback(const json& v, const std::string& place) {
    if (!v.is_array()) {
      problem(place, std::string(R"(expected an array of rows {"buttons", "watch", "unchanged", "gained", "spent"}, found )") +
                         json_kind(v));
      return;
    }
    std::vector<FeedbackRow> rows;
    for (std::size_t i = 0; i < v.size(); ++i) {
      const json& r = v[i];
      const std::string at = json_index(place, i);
      if (!r.is_object()) {
        problem(at, std::string(R"(expected a row {"buttons", "watch", "unchanged", "gained", "spent"}, found )") + json_kind(r));
        continue;
      }
      FeedbackRow row;
      bool ok = true;
      for (const auto& [key, value] : r.items()) {
        const std::string here = json_key(at, key);
        if (key == "buttons") {
          // A single reference is wrapped in an array of one so that the same loop serves both
          // forms; `where` then leaves out the index, which the file does not have.
          const json list = value.is_array() ? value : json::array({value});
          for (std::size_t b = 0; b < list.size(); ++b) {
            const std::string where = value.is_array() ? json_index(here, b) : here;
            // An empty reason stands for success: resolve() writes to it only when it fails, and
            // the two checks after it set it for their own faults.
            std::string reason;
            Object* button = list[b].is_string() ? resolve(list[b].get<std::string>(), reason) : nullptr;
            if (!list[b].is_string()) reason = std::string("expected a button's REF, found ") + json_kind(list[b]);
            else if (button != nullptr && scene_.button(*button) == nullptr)
              reason = "the object \"" + list[b].get<std::string>() + "\" has no button";
            if (!reason.empty()) {
              problem(where, reason);
              ok = false;
            } else {
              row.buttons.push_back(button);
            }
          }
        } else if (key == "watch") {
          row.watch = labelled(value, here);
          ok = ok && row.watch != nullptr;
        } else if (key == "unchanged" || key == "gained" || key == "spent") {
          auto outcome = read_outcome(value, here);
          if (!outcome) ok = false;
          else (key == "unchanged" ? row.unchanged : key == "gained" ? row.gained : row.spent) = std::move(outcome);
        } else if (key == "seconds") {
          // Accepts more than 0 and up to 3600 seconds. Without the key, the row keeps its
          // default.
          auto d = number(value, here, 3600);
          if (d && *d > 0) row.seconds = *d;
          else ok = false, problem(here, "expected a number of seconds above 0");
        } else {
          ok = false;
          problem(here, "unknown key; a feedback row has buttons, watch, unchanged, gained, spent, seconds");
        }
      }
      // Tested only if every key was good, so a "watch" already reported as faulty is not reported
      // as missing too. An empty "buttons" array is caught here.
      if (ok && (row.buttons.empty() || row.watch == nullptr || (!row.unchanged && !row.gained && !row.spent))) {
        problem(at, "a feedback row needs \"buttons\", a \"watch\" and an \"unchanged\", a \"gained\" or a \"spent\"");
        ok = false;
      }
      if (ok) rows.push_back(std::move(row));
    }
    scene_.set_feedback(std::move(rows));
  }

  // World values multiply down the tree: each level's numbers may be in range and their product
  // not. Only the outermost object out of range is reported; its descendants follow from it.
  void check_world(std::size_t i) {
    const PendingObject& p = pending_[i];
    const Object* parent = p.object->parent();
    // Parents come before children in pending_, so the parent's verdict is known. The child is
    // entered as well, which carries the silence on to its own descendants.
    if (parent != nullptr && outside_world_.contains(parent)) {
      outside_world_.insert(p.object);
      return;
    }
    const Vec3 scale = p.object->world_scale();
    const Vec3 position = p.object->position();
    // If both are out of range, only the scale is reported. A scale of 100 inside a parent of 100
    // is 10000 in the world, though each number alone may be within the limit.
    const bool scale_ok = within_world(scale);
    if (scale_ok && within_world(position)) return;
    outside_world_.insert(p.object);
    problem(place_of(i), std::string("the world ") + (scale_ok ? "position" : "scale") + " of \"" + p.object->label_name() +
                             "\" is " + vector_text(scale_ok ? position : scale) + world_range());
  }

  // The cast drops the decimals that std::to_string would print for a floating-point value.
  static std::string limit_text() { return std::to_string(static_cast<long>(kWorldLimit)); }

  static std::string world_range() {
    return " (its parents' scales and positions composed with its own); world values must be finite and at most " + limit_text() +
           " in size";
  }

  static std::string vector_text(Vec3 v) {
    std::string out = "[";
    for (float c : {v.x, v.y, v.z}) {
      if (out.size() > 1) out += ", ";
      // JSON has no form for NaN or the infinities, so they are spelled out here; they are just
      // the values this message may have to show.
      out += std::isfinite(c) ? dump_line(float_json(c)) : std::isnan(c) ? "NaN" : c > 0 ? "inf" : "-inf";
    }
    return out + "]";
  }

  // Places inside the object.
  void read_physics(const PendingObject& p, Object& object) {
    // Either may be given without the other. One that fails to read is left empty, like one that
    // is absent, and its problem is already in the list.
    std::optional<BodySpec> body;
    std::optional<ColliderSpec> collider;
    if (p.body != nullptr) body = read_body(*p.body, "body");
    if (p.collider != nullptr) collider = read_collider(*p.collider, "collider");
    // Skipped for an object whose world values were already reported, as its collider would be out
    // of range for the same cause.
    if (collider && !outside_world_.contains(&object) && !collider_within_world(*collider, object.world_scale())) {
      problem("collider", "scaled by the world scale " + vector_text(object.world_scale()) + " of \"" + object.label_name() +
                              "\", the collider's size, radius or offset is " + "not finite or above " + limit_text() +
                              " in the world");
    }
    // An object out of range still gets its body, brought into range, so that the fields that
    // refer to it are checked too; the file is refused all the same.
    if (body || collider) scene_.add_physics(object, body, collider);
  }

  // Returns a spec only if every key was good and "type" was present; "gravityScale" is optional.
  std::optional<BodySpec> read_body(const json& v, const std::string& at) {
    if (!v.is_object()) {
      problem(at, std::string("expected {\"type\": \"dynamic\" | \"kinematic\" | \"static\"}, found ") + json_kind(v));
      return std::nullopt;
    }
    BodySpec spec;
    bool ok = true;
    for (const auto& [key, value] : v.items()) {
      if (key == "type") {
        const std::string t = value.is_string() ? value.get<std::string>() : "";
        if (t == "dynamic") spec.type = BodyType::Dynamic;
        else if (t == "kinematic") spec.type = BodyType::Kinematic;
        else if (t == "static") spec.type = BodyType::Static;
        else {
          problem(json_key(at, key), "expected \"dynamic\", \"kinematic\" or \"static\", found " + json_brief(value));
          ok = false;
        }
      } else if (key == "gravityScale") {
        // From -1000 to 1000; negative values are accepted.
        if (auto d = number(value, json_key(at, key), 1e3)) spec.gravity_scale = static_cast<float>(*d);
        else ok = false;
      } else {
        problem(json_key(at, key), "unknown key; a body has type, gravityScale");
        ok = false;
      }
    }
    if (v.find("type") == v.end()) {
      problem(at, "the key \"type\" is required");
      ok = false;
    }
    return ok ? std::optional<BodySpec>(spec) : std::nullopt;
  }

  std::optional<ColliderSpec> read_collider(const json& v, const std::string& at) {
    if (!v.is_object()) {
      problem(at, std::string("expected {\"box\": [w, h]} or {\"circle\": r}, found ") + json_kind(v));
      return std::nullopt;
    }
    ColliderSpec spec;
    bool ok = true;
    // Counts the shape keys, not the good shapes, so a faulty "box" is not also reported as
    // missing. Giving both keys makes 2 and is refused.
    int shapes = 0;
    for (const auto& [key, value] : v.items()) {
      const std::string here = json_key(at, key);
      if (key == "box") {
        ++shapes;
        spec.shape = ColliderSpec::Shape::Box;
        auto size = vector(value, here, 2, 2);
        if (size && size->x > 0 && size->y > 0) spec.size = {size->x, size->y};
        else {
          // If vector() returned nothing it has already reported the reason, so only a size that
          // was read but is not above 0 needs a message. The keys below do the same with number().
          if (size) problem(here, "width and height must be above 0");
          ok = false;
        }
      } else if (key == "circle") {
        ++shapes;
        spec.shape = ColliderSpec::Shape::Circle;
        auto r = number(value, here);
        if (r && *r > 0) spec.radius = static_cast<float>(*r);
        else {
          if (r) problem(here, "the radius must be above 0");
          ok = false;
        }
      } else if (key == "offset") {
        if (auto o = vector(value, here, 2, 2)) spec.offset = {o->x, o->y};
        else ok = false;
      } else if (key == "friction") {
        auto f = number(value, here, 1e3);
        // Zero is allowed for the friction and the bevel, unlike the sizes and the radius.
        if (f && *f >= 0) spec.friction = static_cast<float>(*f);
        else {
          if (f) problem(here, "the friction must be 0 or above");
          ok = false;
        }
      } else if (key == "bevel") {
        auto b = number(value, here);
        if (b && *b >= 0) spec.bevel = static_cast<float>(*b);
        else {
          if (b) problem(here, "the bevel must be 0 or above");
          ok = false;
        }
      } else if (key == "trigger") {
        if (value.is_boolean()) spec.trigger = value.get<bool>();
        else {
          problem(here, std::string("expected a bool, found ") + json_kind(value));
          ok = false;
        }
      } else {
        problem(here, "unknown key; a collider has box or circle, offset, friction, bevel, trigger");
        ok = false;
      }
    }
    if (shapes != 1) {
      problem(at, "a collider has exactly one of \"box\" and \"circle\"");
      ok = false;
    }
    return ok ? std::optional<ColliderSpec>(spec) : std::nullopt;
  }

  // An unknown component type ends the reading of this component. Faults in single fields do not:
  // each is reported and the next one is tried.
  void read_component(const json& v, const std::string& at, Object& object) {
    if (!v.is_object()) {
      problem(at, std::string("expected {\"type\": ClassName, \"fields\": {...}}, found ") + json_kind(v));
      return;
    }
    for (const auto& [key, value] : v.items()) {
      if (key != "type" && key != "fields") problem(json_key(at, key), "unknown key; a component has type, fields");
    }
    auto type_it = v.find("type");
    if (type_it == v.end() || !type_it->is_string()) {
      problem(json_key(at, "type"), "the component's class name is required, as a string");
      return;
    }
    const std::string type_name = type_it->get<std::string>();
    const ComponentType* type = registry_.find(type_name);
    if (type == nullptr) {
      problem(json_key(at, "type"), "unknown component \"" + type_name + "\"");
      return;
    }
    // The component is made first, because the field values are written straight into it.
    Component& component = scene_.add_component(object, *type);
    auto fields = v.find("fields");
    if (fields != v.end() && !fields->is_object()) {
      problem(json_key(at, "fields"), std::string("expected an object of field values, found ") + json_kind(*fields));
    } else if (fields != v.end()) {
      for (const auto& [key, value] : fields->items()) {
        // A function, so that the place is built only when there is a problem. The key is captured
        // as `&key = key` because C++17 does not let a lambda capture a structured binding by its
        // bare name.
        const auto here = [&, &key = key] { return json_key(json_key(at, "fields"), key); };
        const FieldInfo* field = type->field(key);
        if (field == nullptr) {
          problem(here(), type_name + " has no field \"" + key + "\"");
        } else if (field->access == Access::Private) {
          problem(here(), "the field \"" + key + "\" of " + type_name + " is private; the scene cannot set it");
        } else if (auto reason = assign_field(component, *field, value,
                                              [this](const std::string& ref, std::string& why) { return resolve(ref, why); })) {
          problem(here(), *reason);
        }
      }
    }
    // Runs after the fields are assigned, so it finds those the file left out as well as those it
    // set to nothing. An empty public reference or font name is a warning and not a problem: the
    // scene still loads.
    for (const FieldInfo& field : type->fields()) {
      if (field.access == Access::Public && (holds_reference(field.kind) || field.kind == FieldKind::FontName) &&
          field_is_empty(component, field)) {
        const std::string owner = type_name + " on \"" + object.label_name() + "\"";
        warnings.push_back(
            {json_key(json_key(at, "fields"), field.name), "the field \"" + field.name + "\" of " + owner + " is empty"});
      }
    }
  }

 public:
  // Ids come before names, so an object's id hides another object's equal name. With two objects
  // named "Coin", one of them with the id "first", "first" finds that one and "Coin" is refused as
  // ambiguous. On success `reason` is left untouched, which read_feedback relies on.
  Object* resolve(const std::string& ref, std::string& reason) {
    if (auto it = ids_.find(ref); it != ids_.end() && it->second != nullptr) return it->second;
    auto it = names_.find(ref);
    if (it == names_.end()) {
      reason = "no object has the id or name \"" + ref + "\"";
      return nullptr;
    }
    if (it->second.size() > 1) {
      reason = "the name \"" + ref + "\" is ambiguous: " + std::to_string(it->second.size()) +
               " objects bear it; give the one meant an id";
      return nullptr;
    }
    return it->second.front();
  }

 private:
  // Must stay above sprites_, which is initialised from it.
  std::string file_;
  SpritePaths sprites_;  // the scene's folder, which sprite paths may not leave
  const Registry& registry_;
  Scene& scene_;
  // In depth-first order, filled by add_object alone; the later passes go through it by index.
  std::vector<PendingObject> pending_;
  // Null when the file has no "feedback"; otherwise it points into the parsed file.
  const json* feedback_ = nullptr;
  // Objects whose world values are out of range, with all their descendants; used to keep one
  // cause from being reported many times.
  std::unordered_set<const Object*> outside_world_;
  StringMap<Object*> ids_;
  StringMap<std::vector<Object*>> names_;
};

// Returns the default, 9.81 downwards, when the file gives no gravity or a faulty one; a fault is
// added to `problems`.
Vec2 read_gravity(const json& root, std::vector<Problem>& problems) {
  Vec2 g{0, -9.81f};
  // Not reported here, because Loader::load reports a root that is not an object.
  if (!root.is_object()) return g;
  auto physics = root.find("physics");
  if (physics == root.end()) return g;
  auto fail = [&](std::string place, std::string reason) { problems.push_back({std::move(place), std::move(reason)}); };
  if (!physics->is_object()) {
    fail("physics", std::string("expected {\"gravity\": [x, y]}, found ") + json_kind(*physics));
    return g;
  }
  for (const auto& [key, value] : physics->items()) {
    if (key != "gravity") fail(json_key("physics", key), "unknown key; the known key is gravity");
  }
  auto it = physics->find("gravity");
  if (it == physics->end()) return g;
  // The order of the tests matters: the elements may be touched only once the value is known to be
  // an array of two, and get<double>() throws on something that is not a number.
  const bool ok = it->is_array() && it->size() == 2 && (*it)[0].is_number() && (*it)[1].is_number() &&
                  std::isfinite((*it)[0].get<double>()) && std::isfinite((*it)[1].get<double>()) &&
                  std::fabs((*it)[0].get<double>()) <= 1e4 && std::fabs((*it)[1].get<double>()) <= 1e4;
  if (!ok) {
    fail("physics.gravity", "expected [x, y], two numbers of at most 10000 in size, found " + json_brief(*it));
    return g;
  }
  return {static_cast<float>((*it)[0].get<double>()), static_cast<float>((*it)[1].get<double>())};
}

}  // namespace

// Throws FileError if there is any problem, and the half-built scene is destroyed with it, so a
// caller receives a complete scene or none.
std::unique_ptr<Scene> load_scene(const std::filesystem::path& path, const Registry& registry, Platform platform, Log& log,
                                  std::vector<Problem>* warnings) {
  // Lives to the end of this function, as it must: the loader keeps pointers into it.
  const json root = read_json_file(path);
  // Gravity is read first: the world is made with it.
  std::vector<Problem> problems;
  const Vec2 gravity = read_gravity(root, problems);
  auto scene = std::make_unique<Scene>(platform, log, gravity);
  Loader loader(path.string(), registry, *scene);
  // Handed over before load() so that one error lists the gravity's problems along with the rest,
  // and so that the loader's marks count from after them.
  loader.problems = std::move(problems);
  loader.load(root);
  // References of the view and the looks are followed only if all went well so far; otherwise an
  // object that failed to load would bring further complaints about everything that names it.
  if (loader.problems.empty()) {
    // The view names its camera, hero and buttons by reference, once every button is bound; a
    // look's "while" names an object or a component's field.
    const RefFinder find = [&loader](const std::string& ref, std::string& reason) { return loader.resolve(ref, reason); };
    // These three add to the same list, which is why it is tested again below.
    resolve_view_objects(*scene, loader.problems, find);
    resolve_view_buttons(*scene, loader.problems, find);
    resolve_look_conditions(*scene, loader.problems, find);
  }
  if (!loader.problems.empty()) throw FileError(path.string(), std::move(loader.problems));
  // Comes after the last step that can fail, when every object and look is in place.
  scene->finish_loading();
  // Replaces whatever the caller's vector held. It is left untouched when the load throws, and a
  // null pointer means the caller does not want the warnings.
  if (warnings != nullptr) *warnings = std::move(loader.warnings);
  return scene;
}

}  // namespace boingy
