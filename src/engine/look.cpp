/*
 * Turns the JSON for looks, views and message sounds into structs, then ties the references inside
 * them to a loaded scene. It works in two phases. The read_ functions check kinds, ranges and
 * names and keep references as text; once the objects exist, the resolve_ functions turn that text
 * into pointers, which DrawCondition::holds follows. Faults are added with their place to a list
 * the caller passes in, so one pass can report several. SpritePaths remembers each path it has
 * resolved, so looks that share a sprite share one lookup.
 */
#include "engine/look.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <iterator>
#include <limits>
#include <system_error>

#include "engine/json_file.h"
#include "engine/scene.h"

namespace boingy {

using nlohmann::json;

namespace {

// Bounds the sides of a look and the height of a view alike. It is a whole number, so positive()
// loses nothing when it casts the limit to an integer for its message.
constexpr double kMaxSize = 1e6;
constexpr double kMaxTextSize = 1e4;
constexpr int kMaxLogical = 8192;
// A look's "while" nests all and any at most this deep.
constexpr int kMaxConditionDepth = 8;

// One row of the anchor table: the text a person writes and the value it stands for.
struct AnchorName {
  std::string_view name;
  Anchor anchor;
};
// The pairs are x then y, with y growing upwards: "top-left" is {-1, 1}. The error message in
// Reader::anchor lists the names from this table, so a new row shows up there by itself.
constexpr AnchorName kAnchors[] = {
    {"center", {0, 0}},    {"top", {0, 1}},       {"bottom", {0, -1}},       {"left", {-1, 0}},         {"right", {1, 0}},
    {"top-left", {-1, 1}}, {"top-right", {1, 1}}, {"bottom-left", {-1, -1}}, {"bottom-right", {1, -1}},
};

// Checks one JSON value at a time. On a bad value a method adds a problem and returns something
// empty, so the caller keeps its default and goes on to the next key. It holds the problem list by
// reference, so the list must outlive it.
class Reader {
 public:
  explicit Reader(std::vector<Problem>& problems) : problems_(problems) {}

  // Returns false in every case, so that condition() can record a fault and clear its flag in one
  // statement.
  bool fail(const std::string& place, std::string reason) {
    problems_.push_back({place, std::move(reason)});
    return false;
  }

  // Gives red in the highest byte and alpha in the lowest. Six digits are shifted up by one byte
  // and made opaque: "#ff8000" reads as 0xff8000 and becomes 0xff8000ff. Eight digits are taken as
  // they are.
  std::optional<std::uint32_t> color(const json& v, const std::string& place) {
    const std::string text = v.is_string() ? v.get<std::string>() : std::string();
    // The length is tested first, so begin() + 1 is not formed on the empty text that a value of
    // another kind becomes. The cast matters because isxdigit is undefined for a negative char.
    const bool shaped =
        (text.size() == 7 || text.size() == 9) && text[0] == '#' &&
        std::all_of(text.begin() + 1, text.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
    if (!shaped) {
      fail(place, "expected a colour \"#rrggbb\" or \"#rrggbbaa\", found " + v.dump());
      return std::nullopt;
    }
    // This cannot throw: the check above leaves six or eight hexadecimal digits, which fit 32
    // bits. Without that check stoul would also accept a sign or stop early at a bad character.
    std::uint32_t rgba = static_cast<std::uint32_t>(std::stoul(text.substr(1), nullptr, 16));
    return text.size() == 7 ? (rgba << 8) | 0xffu : rgba;
  }

  // A number above 0 and at most `limit`.
  std::optional<float> positive(const json& v, const std::string& place, double limit) {
    if (!v.is_number()) {
      fail(place, std::string("expected a number, found ") + json_kind(v));
      return std::nullopt;
    }
    const double d = v.get<double>();
    // The finite test is needed besides the range, because a NaN compares false with both bounds
    // and would slip through.
    if (!std::isfinite(d) || d <= 0 || d > limit) {
      fail(place,
           "expected a number above 0 and at most " + std::to_string(static_cast<std::int64_t>(limit)) + ", found " + v.dump());
      return std::nullopt;
    }
    return static_cast<float>(d);
  }

  std::optional<Vec2> size(const json& v, const std::string& place) {
    if (!v.is_array() || v.size() != 2) {
      fail(place,
           std::string("expected [w, h], found ") + (v.is_array() ? "an array of " + std::to_string(v.size()) : json_kind(v)));
      return std::nullopt;
    }
    auto w = positive(v[0], json_index(place, 0), kMaxSize);
    // Both sides are read before either is tested, so a size with two bad sides gets two problems.
    auto h = positive(v[1], json_index(place, 1), kMaxSize);
    if (!w || !h) return std::nullopt;
    return Vec2{*w, *h};
  }

  // Takes whole numbers only; 3.0 is refused because JSON holds it as a floating-point number. The
  // bounds must fit an int for the last cast, and `high` must not be negative, since it is
  // compared as unsigned.
  std::optional<int> integer(const json& v, const std::string& place, std::int64_t low, std::int64_t high) {
    // An unsigned value above `high` is caught before any conversion to int64. Otherwise
    // 18446744073709551615 would turn into -1 and pass wherever -1 is in range.
    const bool whole =
        v.is_number_integer() && !(v.is_number_unsigned() && v.get<std::uint64_t>() > static_cast<std::uint64_t>(high));
    if (!whole || v.get<std::int64_t>() < low || v.get<std::int64_t>() > high) {
      fail(place, "expected a whole number from " + std::to_string(low) + " to " + std::to_string(high) + ", found " + v.dump());
      return std::nullopt;
    }
    return static_cast<int>(v.get<std::int64_t>());
  }

  std::optional<Anchor> anchor(const json& v, const std::string& place) {
    for (const AnchorName& a : kAnchors) {
      if (v.is_string() && v.get<std::string>() == a.name) return a.anchor;
    }
    std::string names;
    for (const AnchorName& a : kAnchors) names += (names.empty() ? "\"" : ", \"") + std::string(a.name) + "\"";
    fail(place, "expected an anchor: " + names + "; found " + v.dump());
    return std::nullopt;
  }

  std::optional<bool> boolean(const json& v, const std::string& place) {
    if (!v.is_boolean()) {
      fail(place, std::string("expected a bool, found ") + json_kind(v));
      return std::nullopt;
    }
    return v.get<bool>();
  }

  // A sprite path names a .png or .svg file inside the scene's folder, symbolic links followed.
  std::optional<std::filesystem::path> sprite(const json& v, const std::string& place, SpritePaths& sprites) {
    if (!v.is_string() || v.get<std::string>().empty()) {
      fail(place, std::string("expected a file path relative to the scene file's folder, found ") +
                      (v.is_string() ? "an empty string" : json_kind(v)));
      return std::nullopt;
    }
    // A bad path is resolved once but reported at each place that uses it, because the stored
    // problem is added again here.
    const SpritePaths::Resolved& resolved = sprites.resolve(v.get<std::string>());
    if (!resolved.problem.empty()) {
      fail(place, resolved.problem);
      return std::nullopt;
    }
    return resolved.file;
  }

  // {"shown": REF}, {"field": "REF.Component.field", "at_least": N}, {"setting": NAME}, or
  // {"all": [...]} / {"any": [...]} of those; the REFs are resolved once the objects are loaded.
  std::optional<DrawCondition> condition(const json& v, const std::string& place, int depth = 0) {
    const char* expected =
        R"(expected {"shown": REF}, {"field": "REF.Component.field", "at_least": N}, {"setting": "social_url"}, {"pointer": "touch"}, {"all": [...]} or {"any": [...]})";
    if (!v.is_object()) {
      fail(place, std::string(expected) + ", found " + json_kind(v));
      return std::nullopt;
    }
    DrawCondition c;
    bool ok = true;
    // Goes through all keys even after a fault, so that one reading reports every bad key.
    for (const auto& [key, value] : v.items()) {
      const std::string at = json_key(place, key);
      // An empty REF is refused here because further on an empty string means the key was not
      // given.
      if ((key == "shown" || key == "field") && !(value.is_string() && !value.get<std::string>().empty())) {
        ok = fail(at, std::string("expected a REF, found ") + (value.is_string() ? "an empty string" : json_kind(value)));
      } else if (key == "shown") {
        c.shown_ref = value.get<std::string>();
      } else if (key == "field") {
        c.field_ref = value.get<std::string>();
      } else if (key == "at_least") {
        // The whole 32-bit range is allowed, since holds() compares this with a 32-bit integer
        // field.
        if (auto n = integer(value, at, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max())) {
          c.at_least = *n;
        } else {
          ok = false;
        }
      } else if (key == "setting") {
        // A JSON value of another kind simply compares unequal to the text, so no separate test of
        // its kind is needed.
        if (value != "social_url")
          ok = fail(at, std::string("expected a setting a while can test: \"social_url\", found ") + value.dump());
        else c.setting_name = value.get<std::string>();
      } else if (key == "pointer") {
        if (value != "touch" && value != "mouse")
          ok = fail(at, std::string("expected \"touch\" or \"mouse\", found ") + value.dump());
        else c.pointer_name = value.get<std::string>();
      } else if (key == "all" || key == "any") {
        // An empty list is refused because the count of forms below, and holds() later, take an
        // empty `all` or `any` as absent.
        if (!value.is_array() || value.empty()) {
          ok = fail(at, std::string("expected an array of one or more conditions, found ") +
                            (value.is_array() ? "an empty array" : json_kind(value)));
        } else if (depth >= kMaxConditionDepth) {
          // The outermost condition has depth 0, so eight groups may nest with a plain condition
          // inside the eighth, and a ninth group is refused. This also bounds the recursion in
          // resolve_condition and holds().
          ok = fail(at, "conditions nest more than " + std::to_string(kMaxConditionDepth) + " deep");
        } else {
          std::vector<DrawCondition>& into = key == "all" ? c.all : c.any;
          for (std::size_t i = 0; i < value.size(); ++i) {
            if (auto inner = condition(value[i], json_index(at, i), depth + 1)) into.push_back(std::move(*inner));
            else ok = false;
          }
        }
      } else {
        ok = fail(at, "unknown key; a while has shown, field and at_least, setting, pointer, all or any");
      }
    }
    // Leaves before the forms are counted; a key that failed was not stored and would otherwise
    // cause a second, misleading problem.
    if (!ok) return std::nullopt;
    const bool has_shown = !c.shown_ref.empty();
    const bool has_field = !c.field_ref.empty();
    // Looked up in the JSON itself because any number, zero included, is a valid at_least, so the
    // stored value cannot tell whether it was given.
    const bool has_at_least = v.find("at_least") != v.end();
    // Counts the kinds of condition given, with field and at_least together as one. An empty
    // object gives 0, and "shown" with "at_least" gives 2.
    const int forms = int{has_shown} + int{has_field || has_at_least} + int{!c.setting_name.empty()} +
                      int{!c.pointer_name.empty()} + int{!c.all.empty()} + int{!c.any.empty()};
    // The second test catches a "field" without "at_least", or the reverse, which the count alone
    // takes for one form.
    if (forms != 1 || has_field != has_at_least) {
      fail(place, expected);
      return std::nullopt;
    }
    // Kept for the second phase, where a REF that names nothing is reported at this place.
    c.place = place;
    return c;
  }

  // One object's REF, checked once the objects are loaded.
  std::string ref(const json& v, const std::string& place) {
    // A failure gives an empty string, which resolve_view_objects treats as no reference, so the
    // fault is not reported twice.
    if (v.is_string() && !v.get<std::string>().empty()) return v.get<std::string>();
    fail(place, std::string("expected a REF (an id or a name), found ") + (v.is_string() ? "an empty string" : json_kind(v)));
    return {};
  }

  // A REF or an array of them. Their existence is checked once the objects are loaded.
  std::vector<std::string> refs(const json& v, const std::string& place) {
    std::vector<std::string> out;
    // Reads one REF and leaves a bad one out of the result, so the good ones around it are still
    // kept.
    auto one = [&](const json& r, const std::string& at) {
      if (r.is_string() && !r.get<std::string>().empty()) out.push_back(r.get<std::string>());
      else
        fail(at, std::string("expected a button's REF (an id or a name), found ") +
                     (r.is_string() ? "an empty string" : json_kind(r)));
    };
    if (v.is_array()) {
      for (std::size_t i = 0; i < v.size(); ++i) one(v[i], json_index(place, i));
    } else {
      one(v, place);
    }
    return out;
  }

 private:
  std::vector<Problem>& problems_;
};

}  // namespace

// A scene names dozens of sprites in a few folders. Resolving each path in full (fs::canonical)
// looks up every part of it as a possible symbolic link, which on the web's file system costs a
// thrown and caught error each time; here each folder is looked at once (lstat) for all the
// sprites in it, and each file once. Any link, or anything missing or unusual, leaves the path to
// fs::canonical, which follows the links and says what is wrong.
std::optional<std::filesystem::path> SpritePaths::plain_file(const std::filesystem::path& relative) {
  namespace fs = std::filesystem;
  // Drops "." parts and doubled slashes, so "a/./b.png" and "a/b.png" share folder entries. It
  // could change the meaning of ".." across a link, but resolve() has already refused paths with
  // that part.
  const fs::path normal = relative.lexically_normal();
  // The root must be resolved by now; resolve() does that before it calls this.
  fs::path at = *root_;
  for (auto part = normal.begin(); part != normal.end(); ++part) {
    at /= *part;
    std::error_code ec;
    if (std::next(part) == normal.end()) {
      // symlink_status does not follow a link but reports it as one, so a linked file fails this
      // test and goes to fs::canonical. `ec` is read after the call that sets it.
      if (fs::symlink_status(at, ec).type() != fs::file_type::regular || ec) return std::nullopt;
      return at;
    }
    // A folder enters the map as not plain and is looked at only when new. For "a/b/x.png" and
    // then "a/b/y.png", the folders "a" and "a/b" are checked once; a negative answer is
    // remembered too.
    auto [known, fresh] = plain_folders_.try_emplace(at.string(), false);
    if (fresh) known->second = fs::symlink_status(at, ec).type() == fs::file_type::directory && !ec;
    if (!known->second) return std::nullopt;
  }
  return std::nullopt;
}

// Checks the text first without touching the disk, then tries the quick walk of plain_file, and
// last the full fs::canonical. The result carries either a file or a problem. Failures are
// remembered like successes, so a file that appears later is not noticed by the same SpritePaths.
const SpritePaths::Resolved& SpritePaths::resolve(const std::string& text) {
  namespace fs = std::filesystem;
  auto [it, fresh] = resolved_.try_emplace(text);
  Resolved& out = it->second;
  if (!fresh) return out;
  const fs::path relative(text);
  // Joining the root with an absolute path would discard the root. On Windows has_root_path also
  // catches paths such as "C:x.png", which have a drive but are not absolute.
  if (relative.is_absolute() || relative.has_root_path()) {
    out.problem = "the sprite path \"" + text + "\" is absolute; give it relative to the scene file's folder";
    return out;
  }
  // Compares whole parts of the path, so a name that merely contains two dots, such as "a..b.png",
  // is allowed.
  if (std::any_of(relative.begin(), relative.end(), [](const fs::path& part) { return part == ".."; })) {
    out.problem = "the sprite path \"" + text + "\" goes up with \"..\"; a sprite must lie inside the scene file's folder";
    return out;
  }
  std::string extension = relative.extension().string();
  // Lowers the case so that "Hero.PNG" is accepted; only the copy used for the comparison changes,
  // not the path.
  std::transform(extension.begin(), extension.end(), extension.begin(), [](unsigned char c) { return std::tolower(c); });
  if (extension != ".png" && extension != ".svg") {
    out.problem = "the sprite \"" + text + "\" is neither a .png nor a .svg file";
    return out;
  }
  std::error_code ec;
  if (!root_) {
    // An empty folder stands for the current directory, since fs::canonical fails on an empty
    // path. After a failure root_ still holds a value, so the attempt is not repeated and each
    // later sprite gets the stored root_problem_.
    root_ = fs::canonical(folder_.empty() ? fs::path(".") : folder_, ec);
    if (ec) root_problem_ = "the scene file's folder cannot be resolved: " + ec.message();
  }
  if (!root_problem_.empty()) {
    out.problem = root_problem_;
    return out;
  }
  if (std::optional<fs::path> plain = plain_file(relative)) {
    out.file = std::move(*plain);
    return out;
  }
  const fs::path& root = *root_;
  // Follows every link, so the comparison below sees where the file really lies. It also fails
  // when the file does not exist.
  const fs::path file = fs::canonical(root / relative, ec);
  if (ec) {
    out.problem = "the sprite \"" + text + "\" cannot be found: " + ec.message();
    return out;
  }
  // Compares part by part, not as text: with the root "/game", the file "/game2/x.png" stops at
  // the second part and is refused, though its text begins with the root's. The file is inside
  // only if all parts of the root were matched.
  const auto [stop, unused] = std::mismatch(root.begin(), root.end(), file.begin(), file.end());
  if (stop != root.end()) {
    out.problem = "the sprite \"" + text + "\" leads outside the scene file's folder through a symbolic link";
  } else if (!fs::is_regular_file(file, ec)) {
    out.problem = "the sprite \"" + text + "\" is not a regular file";
  } else {
    out.file = file;
  }
  return out;
}

// Gives a look only when every key was good; one fault anywhere gives nullopt, after the remaining
// keys have been checked too.
std::optional<Look> read_look(const json& value, const std::string& place, SpritePaths& sprites, std::vector<Problem>& problems) {
  Reader r(problems);
  if (!value.is_object()) {
    r.fail(place, std::string("expected an object of look keys, found ") + json_kind(value));
    return std::nullopt;
  }
  // The list may already hold problems from elsewhere, so success is judged by whether it grew
  // during this call.
  const std::size_t before = problems.size();
  Look look;
  bool colored = false;
  for (const auto& [key, v] : value.items()) {
    const std::string at = json_key(place, key);
    if (key == "sprite") {
      if (auto p = r.sprite(v, at, sprites)) look.sprite = std::move(*p);
    } else if (key == "color") {
      if (auto c = r.color(v, at)) look.color = *c;
      colored = true;
    } else if (key == "shape") {
      if (v == "box") look.shape = Look::Shape::Box;
      else if (v == "circle") look.shape = Look::Shape::Circle;
      else r.fail(at, "expected \"box\" or \"circle\", found " + v.dump());
    } else if (key == "size") {
      if (auto s = r.size(v, at)) look.size = *s;
    } else if (key == "layer") {
      if (auto l = r.integer(v, at, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()))
        look.layer = *l;
    } else if (key == "screen") {
      if (auto b = r.boolean(v, at)) look.screen = *b;
    } else if (key == "anchor") {
      if (auto a = r.anchor(v, at)) look.anchor = *a;
    } else if (key == "text_size") {
      if (auto s = r.positive(v, at, kMaxTextSize)) look.text_size = *s;
    } else if (key == "text_color") {
      if (auto c = r.color(v, at)) look.text_color = *c;
    } else if (key == "text_outline") {
      if (auto c = r.color(v, at)) look.text_outline = *c;
    } else if (key == "while") {
      look.condition = r.condition(v, at);
    } else {
      r.fail(at,
             "unknown key; a look has sprite, color, shape, size, layer, screen, anchor, text_size, text_color, "
             "text_outline, while");
    }
  }
  // Decided after the loop, when both keys have been seen: a colour alone makes a box, while a
  // colour with "circle" stays a circle.
  if (colored && look.shape == Look::Shape::None) look.shape = Look::Shape::Box;
  if (problems.size() != before) return std::nullopt;
  return look;
}

// Unlike read_look, this returns a view even after faults, with defaults where a key failed, so
// the caller must look at `problems` to know whether it is good.
View read_view(const json& value, const std::string& place, std::vector<Problem>& problems) {
  Reader r(problems);
  View view;
  if (!value.is_object()) {
    r.fail(place, std::string("expected an object of view keys, found ") + json_kind(value));
    return view;
  }
  for (const auto& [key, v] : value.items()) {
    const std::string at = json_key(place, key);
    if (key == "height") {
      if (auto h = r.positive(v, at, kMaxSize)) view.height = *h;
    } else if (key == "logical") {
      if (!v.is_array() || v.size() != 2) {
        r.fail(at, std::string("expected [w, h] in logical pixels, found ") +
                       (v.is_array() ? "an array of " + std::to_string(v.size()) : json_kind(v)));
        continue;
      }
      auto w = r.integer(v[0], json_index(at, 0), 1, kMaxLogical);
      auto h = r.integer(v[1], json_index(at, 1), 1, kMaxLogical);
      // The two are set together or not at all, so a bad height cannot leave a new width beside
      // the default height.
      if (w && h) {
        view.logical_width = *w;
        view.logical_height = *h;
      }
    } else if (key == "background") {
      if (auto c = r.color(v, at)) view.background = *c;
    } else if (key == "camera") {
      view.camera_ref = r.ref(v, at);
    } else if (key == "hero") {
      view.hero_ref = r.ref(v, at);
    } else if (key == "pause") {
      view.pause = r.refs(v, at);
    } else if (key == "back") {
      view.back = r.refs(v, at);
    } else if (key == "default") {
      view.defaults = r.refs(v, at);
    } else if (key == "submit") {
      view.submit = r.refs(v, at);
    } else if (key == "hold_while") {
      view.hold_while = r.condition(v, at);
    } else if (key == "veil") {
      if (auto c = r.color(v, at)) view.veil = *c;
    } else if (key == "sound") {
      // Only the kind is checked here; find_int_field later checks the form and that the field
      // exists.
      if (!v.is_string()) r.fail(at, std::string("expected \"REF.Component.field\", found ") + json_kind(v));
      else view.sound_ref = v.get<std::string>();
    } else {
      r.fail(at,
             "unknown key; a view has height, logical, background, camera, hero, pause, back, default, submit, "
             "hold_while, veil, sound");
    }
  }
  // The veil is measured from the camera to the hero: without one it would never show.
  if (view.veil && value.find("hero") == value.end()) {
    // The JSON is searched for the key instead of testing hero_ref, so a hero that is present but
    // badly written is not also reported as absent.
    r.fail(json_key(place, "veil"), "a veil needs the view's \"hero\", the object whose distance from the camera it follows");
  }
  return view;
}

// Bad entries are reported and left out, and the good ones are still returned.
std::vector<SoundCue> read_sounds(const json& value, const std::string& place, std::vector<Problem>& problems) {
  Reader r(problems);
  std::vector<SoundCue> sounds;
  if (!value.is_object()) {
    r.fail(place, std::string("expected {\"Message\": \"cue\"}, found ") + json_kind(value));
    return sounds;
  }
  for (const auto& [message, v] : value.items()) {
    const std::string at = json_key(place, message);
    if (message.empty()) {
      r.fail(at, "a message name must not be empty");
      continue;
    }
    const auto known = std::find(kCueNames.begin(), kCueNames.end(), v.is_string() ? v.get<std::string>() : std::string());
    if (known == kCueNames.end()) {
      r.fail(at,
             "expected a cue: \"jump\", \"coin\", \"bonus\", \"floor\", \"fall\", \"purchase\", \"button\" or \"no\"; found " +
                 v.dump());
      continue;
    }
    // The position of a name in kCueNames becomes the value of the Cue: index 2 gives the Cue
    // numbered 2. The two lists must therefore keep the same order.
    sounds.push_back({message, static_cast<Cue>(known - kCueNames.begin())});
  }
  return sounds;
}

// Reads the live values behind the pointers, so the answer can change from call to call. Resolving
// must come first: a condition whose reference is still null falls through to the last line and
// holds.
bool DrawCondition::holds() const {
  if (shown != nullptr) return shown->visible();
  if (field != nullptr) return *field >= at_least;
  if (setting != nullptr) return !setting->empty();
  // For "touch" the right side is true and for "mouse" it is false, so "mouse" holds exactly while
  // the touch flag is false.
  if (touch != nullptr) return *touch == (pointer_name == "touch");
  if (!all.empty()) return std::all_of(all.begin(), all.end(), [](const DrawCondition& c) { return c.holds(); });
  if (!any.empty()) return std::any_of(any.begin(), any.end(), [](const DrawCondition& c) { return c.holds(); });
  return true;
}

namespace {

// The object a REF names in a loaded scene, as the loader resolves one: its id, or a name only one
// object bears. Null, with a problem at `place`, when there is none.
Object* find_ref(const Scene& scene, const RefFinder& find, const std::string& ref, const std::string& place,
                 std::vector<Problem>& problems) {
  // A finder, when given, decides alone and supplies the reason for a failure; the scan below is
  // used only without one.
  if (find) {
    std::string reason;
    Object* found = find(ref, reason);
    if (found == nullptr) problems.push_back({place, std::move(reason)});
    return found;
  }
  Object* found = nullptr;
  int named = 0;
  for (const auto& object : scene.objects()) {
    // An id wins at once, even if objects bearing the same text as a name came earlier in the
    // list.
    if (object->id() == ref) return object.get();
    // Keeps the first object with the name but goes on counting, since a second one makes the name
    // ambiguous and the result null.
    if (object->name() == ref && named++ == 0) found = object.get();
  }
  if (named == 0) problems.push_back({place, "no object has the id or name \"" + ref + "\""});
  if (named > 1) {
    problems.push_back({place, "the name \"" + ref + "\" is ambiguous: " + std::to_string(named) +
                                   " objects bear it; give the one meant an id"});
  }
  return named == 1 ? found : nullptr;
}

// The 32-bit integer field that "REF.Component.field" names, or null with a problem at `at`.
std::int32_t* find_int_field(const Scene& scene, const RefFinder& find, const std::string& field_ref, const std::string& at,
                             std::vector<Problem>& problems) {
  // Splits from the right, so the REF itself may contain dots. In "hud.Score.value" `last` is 9
  // and `middle` is 3, giving "hud", then 5 characters from position 4, "Score", then "value". The
  // test for `last == 0` keeps last - 1 from wrapping round.
  const std::size_t last = field_ref.rfind('.');
  const std::size_t middle = last == std::string::npos || last == 0 ? std::string::npos : field_ref.rfind('.', last - 1);
  if (middle == std::string::npos || middle == 0) {
    problems.push_back({at, "\"" + field_ref + "\" is not of the form REF.Component.field"});
    return nullptr;
  }
  const std::string ref = field_ref.substr(0, middle);
  const std::string type = field_ref.substr(middle + 1, last - middle - 1);
  const std::string name = field_ref.substr(last + 1);
  Object* owner = find_ref(scene, find, ref, at, problems);
  if (owner == nullptr) return nullptr;
  Component* component = nullptr;
  // If an object carries several components of the type, the first one is used.
  for (Component* candidate : owner->components()) {
    if (candidate->type().name() == type) {
      component = candidate;
      break;
    }
  }
  const FieldInfo* field = component != nullptr ? component->type().field(name) : nullptr;
  if (component == nullptr) {
    problems.push_back({at, "the object \"" + ref + "\" carries no component " + type});
  } else if (field == nullptr || field->kind != FieldKind::Int) {
    problems.push_back({at, type + " has no 32-bit integer field \"" + name + "\""});
  } else {
    // The check of the kind above is what makes this cast valid. The pointer leads into the
    // component itself, so it shows later changes and is good only while the component lives.
    return static_cast<std::int32_t*>(field->address(*component));
  }
  return nullptr;
}

}  // namespace

// Resolves the four button lists of the view. A REF that names no object, or an object without a
// button, is reported and left out, so a list can be shorter than the one written.
ViewButtons resolve_view_buttons(const Scene& scene, std::vector<Problem>& problems, const RefFinder& find) {
  auto resolve = [&](const std::vector<std::string>& refs, const std::string& key) {
    std::vector<Object*> out;
    for (std::size_t i = 0; i < refs.size(); ++i) {
      const std::string& ref = refs[i];
      // A lone REF is reported as "view.pause", and one of several as "view.pause[1]".
      const std::string place = refs.size() == 1 ? "view." + key : json_index("view." + key, i);
      Object* found = find_ref(scene, find, ref, place, problems);
      if (found == nullptr) {
        continue;
      } else if (scene.button(*found) == nullptr) {
        problems.push_back({place, "the object \"" + ref + "\" has no button"});
      } else {
        out.push_back(found);
      }
    }
    return out;
  };
  return {resolve(scene.view().pause, "pause"), resolve(scene.view().back, "back"), resolve(scene.view().defaults, "default"),
          resolve(scene.view().submit, "submit")};
}

// Works on a copy of the view and puts it back whole, which keeps the parts not touched here. A
// reference that cannot be resolved leaves its pointer null and adds a problem.
void resolve_view_objects(Scene& scene, std::vector<Problem>& problems, const RefFinder& find) {
  View view = scene.view();
  if (!view.camera_ref.empty()) view.camera = find_ref(scene, find, view.camera_ref, "view.camera", problems);
  if (!view.hero_ref.empty()) view.hero = find_ref(scene, find, view.hero_ref, "view.hero", problems);
  if (!view.sound_ref.empty()) view.sound = find_int_field(scene, find, view.sound_ref, "view.sound", problems);
  scene.set_view(std::move(view));
}

namespace {

// Resolves nested conditions first, then this one. Reading allowed just one form per condition, so
// the first match can return.
void resolve_condition(Scene& scene, const RefFinder& find, DrawCondition& c, std::vector<Problem>& problems) {
  const std::string& place = c.place;
  for (DrawCondition& inner : c.all) resolve_condition(scene, find, inner, problems);
  for (DrawCondition& inner : c.any) resolve_condition(scene, find, inner, problems);
  if (!c.setting_name.empty()) {
    // Takes the address and not a copy of the text, so that holds() sees the setting as it is when
    // asked; the touch flag below works the same way.
    c.setting = &scene.settings().social_url;
    return;
  }
  if (!c.pointer_name.empty()) {
    c.touch = &scene.touch_pointer();
    return;
  }
  if (!c.shown_ref.empty()) {
    c.shown = find_ref(scene, find, c.shown_ref, json_key(place, "shown"), problems);
    return;
  }
  // A group has no reference of its own and ends here, its members already resolved.
  if (c.field_ref.empty()) return;
  c.field = find_int_field(scene, find, c.field_ref, json_key(place, "field"), problems);
}

}  // namespace

// Resolves the conditions of all looks in place, then the view's hold_while. An object may have no
// look, and a look may have no condition; both are passed over.
void resolve_look_conditions(Scene& scene, std::vector<Problem>& problems, const RefFinder& find) {
  for (std::size_t i = 0; i < scene.objects().size(); ++i) {
    Look* look = scene.look(*scene.objects()[i]);
    if (look != nullptr && look->condition) resolve_condition(scene, find, *look->condition, problems);
  }
  if (scene.view().hold_while) {
    // The view is changed through a copy. The resolved pointers lead to things in the scene, not
    // into the view, so they survive the move back.
    View view = scene.view();
    resolve_condition(scene, find, *view.hold_while, problems);
    scene.set_view(std::move(view));
  }
}

}  // namespace boingy
