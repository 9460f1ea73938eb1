#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/file_error.h"
#include "scene/types.h"

namespace boingy {

class Object;
class Scene;

// Which point of the screen a screen-space object's position is measured from: -1 the left or
// bottom edge, 0 the centre, 1 the right or top edge. See docs/scene-files.md, "Screen space".
struct Anchor {
  std::int8_t x = 0;
  std::int8_t y = 0;
  friend bool operator==(Anchor a, Anchor b) { return a.x == b.x && a.y == b.y; }
};

// A look's "while": the object is drawn (and can be pressed) only while an object is shown in the
// scene, while an integer field of a component is at least a value, while a setting is given,
// while the pointer is a finger (or a mouse), or while all (or any) of several such conditions hold. Written as REFs, resolved
// once the scene is loaded (resolve_look_conditions).
struct DrawCondition {
  std::string shown_ref;  // "REF": that object shown in the scene
  std::string field_ref;  // "REF.Component.field": that field at least `at_least`
  std::int32_t at_least = 0;
  std::string setting_name;        // "social_url": that setting is not empty
  std::string pointer_name;        // "touch" or "mouse": the player's pointer is of that kind
  std::vector<DrawCondition> all;  // every one holds
  std::vector<DrawCondition> any;  // at least one holds
  std::string place;               // where the scene file writes it, for the problems of resolving it
  const Object* shown = nullptr;
  const std::int32_t* field = nullptr;
  const std::string* setting = nullptr;
  const bool* touch = nullptr;

  bool holds() const;
};

// How an object is drawn: the scene file's "look" key. The core never reads it; the front end does.
// See docs/scene-files.md, "Drawing".
struct Look {
  enum class Shape { None, Box, Circle };

  std::filesystem::path sprite;      // resolved, inside the scene's folder; empty: no sprite
  std::uint32_t color = 0xffffffff;  // RGBA: the shape's fill, or the sprite's tint
  Shape shape = Shape::None;         // drawn when there is no sprite; a colour alone gives a box
  Vec2 size{1, 1};                   // world units (or logical pixels on the screen), before the world scale
  int layer = 0;
  bool screen = false;                    // drawn over the world, in logical pixels from the screen's centre, y up
  std::optional<Anchor> anchor;           // on the screen; none: its parent's, and the centre at the top
  float text_size = 0;                    // the label's font size, in the units of `size`; 0: the default
  std::uint32_t text_color = 0xffffffff;  // RGBA
  // RGBA of an outline round the label's letters, so it reads on any background; alpha 0: none.
  std::uint32_t text_outline = 0;
  std::optional<DrawCondition> condition;
};

// The scene file's top-level "view" key: what the camera shows, and the buttons keys stand for.
// The view names the objects the front end needs by REF, so that it knows no name of the game.
struct View {
  float height = 10;  // world units from the bottom to the top of the screen
  int logical_width = 1280;
  int logical_height = 720;
  std::uint32_t background = 0x87ceebff;
  // REFs, as written, resolved once the scene is loaded (resolve_view_objects): the object the
  // world is seen from (its position is the centre of the screen; none: the origin), and the hero
  // (rising while the pointer is held, he plays the jump cue; the veil follows how far the camera
  // is from him).
  std::string camera_ref;
  std::string hero_ref;
  const Object* camera = nullptr;
  const Object* hero = nullptr;
  // REFs, as written: the buttons that losing focus and Esc press during a run, those that Esc
  // presses to go back (close a shop page), and those that Enter presses (a result screen's OK).
  // The first one shown is pressed.
  std::vector<std::string> pause;
  std::vector<std::string> back;
  std::vector<std::string> defaults;
  // Those that Enter presses when it ends the typing in an input field (a promo code's button).
  std::vector<std::string> submit;
  // The pointer held counts for the game (the hero jumps) only while this holds: not on a title or
  // behind a result window, where a press belongs to the menus.
  std::optional<DrawCondition> hold_while;
  // RGBA drawn over the world, under the screen, while the camera is far from what it follows.
  std::optional<std::uint32_t> veil;
  // "REF.Component.field", as written, resolved once the scene is loaded (resolve_view_objects):
  // the 32-bit integer that says the sound is off (not 0) or on (0). The front end sets it at
  // start from the player's last choice and follows what the scene's buttons make of it.
  std::string sound_ref;
  std::int32_t* sound = nullptr;
};

// The sound effects the front end synthesizes.
// "no": a press that did nothing (a purchase without enough coins).
enum class Cue { Jump, Coin, Bonus, Floor, Fall, Purchase, Button, No };
inline constexpr std::array<std::string_view, 8> kCueNames{"jump", "coin", "bonus", "floor", "fall", "purchase", "button", "no"};
inline std::string_view cue_name(Cue cue) {
  return kCueNames[static_cast<std::size_t>(cue)];
}

// The scene file's top-level "sounds" key: message names mapped to sound cues.
struct SoundCue {
  std::string message;
  Cue cue;
};

// The sprite paths of one scene file, each resolved once: a scene names the same few files for
// hundreds of objects, and resolving one asks the disk about every folder on its way. A path must
// name a .png or .svg file inside `folder` (the scene's), symbolic links followed.
class SpritePaths {
 public:
  struct Resolved {
    std::filesystem::path file;  // empty when refused
    std::string problem;         // why it is refused
  };
  explicit SpritePaths(std::filesystem::path folder) : folder_(std::move(folder)) {}
  const Resolved& resolve(const std::string& text);

 private:
  // The file of a path under the root when no part of it is a symbolic link, else nothing.
  std::optional<std::filesystem::path> plain_file(const std::filesystem::path& relative);

  std::filesystem::path folder_;
  std::optional<std::filesystem::path> root_;  // the folder, resolved at the first sprite
  std::string root_problem_;
  std::map<std::string, Resolved, std::less<>> resolved_;
  std::map<std::string, bool, std::less<>> plain_folders_;  // folders under the root: a real folder, no link
};

// Each reader checks its value and appends every problem found.
std::optional<Look> read_look(const nlohmann::json& value, const std::string& place, SpritePaths& sprites,
                              std::vector<Problem>& problems);
View read_view(const nlohmann::json& value, const std::string& place, std::vector<Problem>& problems);
std::vector<SoundCue> read_sounds(const nlohmann::json& value, const std::string& place, std::vector<Problem>& problems);

// The view's pause, back, default and submit buttons, resolved in a loaded scene.
struct ViewButtons {
  std::vector<Object*> pause;
  std::vector<Object*> back;
  std::vector<Object*> defaults;
  std::vector<Object*> submit;
};

// The object a REF names (its id, or a name only one object bears), or null with the reason why
// none: the scene loader's, from the index it keeps while it reads the file. Without one, the
// resolvers below look through the scene's objects for each REF.
using RefFinder = std::function<Object*(const std::string& ref, std::string& reason)>;

// Resolves the view's REFs as the loader resolves a button's (an id, or a name only one object
// bears); each must name an object that has a button. Appends a problem ("view.pause[1]": reason)
// for each that does not, and leaves it out.
ViewButtons resolve_view_buttons(const Scene& scene, std::vector<Problem>& problems, const RefFinder& find = {});

// Resolves the view's camera and hero in a loaded scene, as a button's REF is resolved; appends a
// problem ("view.hero": reason) for a REF that names no object.
void resolve_view_objects(Scene& scene, std::vector<Problem>& problems, const RefFinder& find = {});

// Resolves every look's "while" in a loaded scene; appends a problem
// ("objects[3].look.while.field": reason) for a REF that names no object, a component the object
// does not carry, or a field that is not a 32-bit integer.
void resolve_look_conditions(Scene& scene, std::vector<Problem>& problems, const RefFinder& find = {});

}  // namespace boingy
