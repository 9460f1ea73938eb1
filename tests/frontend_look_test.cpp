// The scene file's look, view and sounds keys as a person meets them: every problem through
// `boingy check` (exit 2, file, place and reason), the view's button references through `boingy
// play` (which checks them before it opens a window), and a store that cannot be opened.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "boingy_process.h"

namespace {

namespace fs = std::filesystem;
using namespace boingy::testing_support;

// A small valid picture. The same text is written inside and outside the scene folder, so when the
// outer one is refused it is for where it lies and not for what it holds.
constexpr const char* kSvg =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="4" height="4"><rect width="4" height="4" fill="#08f"/></svg>)";

// A scene folder with sprites, one beside it outside, and links (to files and to folders) into and
// out of the folder.
class LookKeys : public testing::Test {
 protected:
  // Lays out dir_ with the scene folder inside it. What lies directly in dir_ is outside the scene
  // folder, and the sprite rules must keep it out of reach by a path with "..", by a link to a
  // file and by a link to a folder.
  void SetUp() override {
    dir_ = make_temp_dir("boingy-look");
    scenes_ = dir_ / "scene";
    fs::create_directories(scenes_ / "sprites");
    // A folder with a picture's extension: it passes a check of the name alone and has to be
    // refused for not being a regular file.
    fs::create_directories(scenes_ / "folder.svg");
    write_file(scenes_ / "sprites" / "block.svg", kSvg);
    write_file(scenes_ / "notes.txt", "not a picture");
    write_file(dir_ / "outside.svg", kSvg);
    // A link's relative target is read from the folder the link is in, so this one leads to
    // dir_/outside.svg, while the next stays within the scene folder.
    fs::create_symlink("../outside.svg", scenes_ / "escape.svg");
    fs::create_symlink("sprites/block.svg", scenes_ / "alias.svg");
    // Folders reached through links: one that stays inside, one that leads out.
    fs::create_symlink("sprites", scenes_ / "linked");
    // Leads to dir_ itself. The path "up/outside.svg" has no ".." in it, so looking at the text is
    // not enough: the links have to be followed to see where it ends.
    fs::create_symlink("..", scenes_ / "up");
  }
  // remove_all deletes links without following them, so "up", which points back at dir_, does no
  // harm here.
  void TearDown() override { fs::remove_all(dir_); }

  // Writes the text to the same s.json each time, replacing the one before, so a test has one
  // scene at a time and has to run it before writing the next.
  fs::path scene(const std::string& text) {
    write_file(scenes_ / "s.json", text);
    return scenes_ / "s.json";
  }
  // Runs `boingy check` as a user would and returns its exit code and error output, so the tests
  // judge the printed message and not an inner function.
  Outcome check(const std::string& text) { return run_boingy({"check", scene(text).string()}, dir_); }

  // The folder for the whole test; scenes_ is the scene file's folder inside it, against which
  // sprite paths are resolved.
  fs::path dir_;
  fs::path scenes_;
};

// The other side of the table of problems below: a check made too strict fails here. Layer
// 2147483647 is the largest 32-bit value, one less than the one refused there. Corner may have an
// anchor without "screen" of its own because its parent Hud gives it. The links that stay inside
// the folder, and a path written "./sprites//block.svg", are accepted too.
TEST_F(LookKeys, EveryKeyOfAGoodSceneIsAccepted) {
  // View buttons are given both as a single name and as a list, and conditions are nested, "any"
  // within "all", so each accepted form is read at least once.
  const Outcome good = check(R"({
    "view": {"height": 12.5, "logical": [1920, 1080], "background": "#102030", "camera": "Keeper", "hero": "Block",
             "pause": "Pause", "back": ["Back", "Pause"], "default": "Back", "submit": ["Back"],
             "hold_while": {"shown": "Pause"}, "veil": "#2B2340"},
    "sounds": {"Coin": "coin", "Bonus": "bonus", "Floor1Coins": "floor", "Fall": "fall", "Bought": "purchase",
               "Hop": "jump", "Tap": "button"},
    "objects": [
      {"name": "Keeper", "components": [{"type": "Pause"}]},
      {"name": "Pause", "button": "Keeper.Pause.PauseGame",
       "look": {"screen": true, "anchor": "top-right", "color": "#ffffff80", "size": [90, 60], "layer": -3, "text_size": 20,
                "text_color": "#000000"}},
      {"name": "Hud", "look": {"screen": true}, "children": [{"name": "Corner", "look": {"anchor": "bottom-left"}}]},
      {"name": "Back", "button": "Keeper.Pause.ContinueGame", "look": {"shape": "circle", "color": "#ABCDEF"}},
      {"name": "Block", "look": {"sprite": "sprites/block.svg", "size": [2, 1.5], "layer": 2147483647}},
      {"name": "Alias", "look": {"sprite": "alias.svg", "color": "#ff000080", "shape": "box"}},
      {"name": "Linked", "look": {"sprite": "linked/block.svg"}},
      {"name": "Dotted", "look": {"sprite": "./sprites//block.svg"}},
      {"name": "Label", "text": {"value": "hi"}, "look": {}},
      {"name": "Ringed", "text": {"value": "hi"}, "look": {"text_outline": "#2B2340", "while": {"shown": "Block"}}},
      {"name": "Pip", "look": {"color": "#ffd700", "while": {"field": "Levels.BoingeyControlls.jumpUp", "at_least": 3}}},
      {"name": "Link", "look": {"while": {"all": [{"shown": "Block"}, {"setting": "social_url"},
                                                  {"any": [{"pointer": "touch"}, {"pointer": "mouse"}]}]}}},
      {"name": "Levels", "components": [{"type": "BoingeyControlls"}]}
    ]})");
  EXPECT_EQ(good.exit_code, 0) << good.err;
  // An empty error output means that no warning was printed either, which the exit code alone
  // would not show.
  EXPECT_EQ(good.err, "");
}

// Every row is one faulty value, the place the message must name and how the reason begins. Places
// are paths into the file, with indices for arrays, down to the faulty part: in [1, "2"] it is
// size[1], and inside nested conditions it is all[1].any[0].shown. This way a person can find the
// spot without searching.
TEST_F(LookKeys, EachProblemNamesTheFilePlaceAndReason) {
  struct Case {
    std::string look;  // the value of objects[0].look, or with "top:" a whole top-level key
    // The path within the scene file that the message must give, such as objects[0].look.size[1].
    std::string place;
    // The beginning of the reason, or all of it. Rows that share a long message give just its
    // start.
    std::string reason;
  };
  // Built at run time, since the temporary folder's name is not known beforehand. It points at a
  // good sprite inside the scene folder, so the refusal can only be for the path being absolute.
  const std::string absolute = (scenes_ / "sprites" / "block.svg").string();
  // To add a row for a look, write the value alone; to add one for another key, write "top:"
  // followed by the key and its value. A look belongs to an object "A" that carries a Pause
  // component, so a condition can name A and fail on the component or the field instead. The
  // "top:" rows have an "A" without components.
  const std::vector<Case> cases = {
      {R"("red")", "objects[0].look", "expected an object of look keys, found a string"},
      {R"({"color": "red"})", "objects[0].look.color", R"(expected a colour "#rrggbb" or "#rrggbbaa", found "red")"},
      {R"({"color": "#12345"})", "objects[0].look.color", "expected a colour"},
      {R"({"color": "#gg0000"})", "objects[0].look.color", "expected a colour"},
      {R"({"color": 16711680})", "objects[0].look.color", "expected a colour"},
      {R"({"colour": "#ff0000"})", "objects[0].look.colour",
       "unknown key; a look has sprite, color, shape, size, layer, screen, anchor, text_size, text_color, text_outline, while"},
      {R"({"shape": "triangle"})", "objects[0].look.shape", R"(expected "box" or "circle", found "triangle")"},
      {R"({"size": [1]})", "objects[0].look.size", "expected [w, h], found an array of 1"},
      {R"({"size": [0, 1]})", "objects[0].look.size[0]", "expected a number above 0"},
      {R"({"size": [1, "2"]})", "objects[0].look.size[1]", "expected a number, found a string"},
      {R"({"layer": 1.5})", "objects[0].look.layer", "expected a whole number"},
      {R"({"layer": 2147483648})", "objects[0].look.layer", "expected a whole number"},
      {R"({"screen": "yes"})", "objects[0].look.screen", "expected a bool, found a string"},
      {R"({"screen": true, "anchor": "middle"})", "objects[0].look.anchor",
       R"(expected an anchor: "center", "top", "bottom", "left", "right", "top-left", "top-right", "bottom-left", )"
       R"("bottom-right"; found "middle")"},
      {R"({"screen": true, "anchor": 1})", "objects[0].look.anchor", "expected an anchor: "},
      {R"({"anchor": "top-left"})", "objects[0].look.anchor",
       R"(an anchor places an object on the screen, and this one is drawn in the world: give its look, or an )"
       R"(ancestor's, "screen": true)"},
      {R"({"text_size": 0})", "objects[0].look.text_size", "expected a number above 0"},
      {R"({"text_color": "#00000"})", "objects[0].look.text_color", "expected a colour"},
      {R"({"text_outline": "black"})", "objects[0].look.text_outline", "expected a colour"},
      {R"({"while": "A"})", "objects[0].look.while",
       R"(expected {"shown": REF}, {"field": "REF.Component.field", "at_least": N}, )"
       R"({"setting": "social_url"}, {"pointer": "touch"}, {"all": [...]} or {"any": [...]}, found a string)"},
      {R"({"while": {"shown": "A", "field": "A.Pause.x", "at_least": 1}})", "objects[0].look.while",
       R"(expected {"shown": REF}, )"},
      {R"({"while": {"field": "A.Pause.x"}})", "objects[0].look.while", R"(expected {"shown": REF}, )"},
      {R"({"while": {"shown": "A", "pointer": "touch"}})", "objects[0].look.while", R"(expected {"shown": REF}, )"},
      {R"({"while": {"setting": "promo_codes"}})", "objects[0].look.while.setting",
       R"(expected a setting a while can test: "social_url", found "promo_codes")"},
      {R"({"while": {"pointer": "pen"}})", "objects[0].look.while.pointer", R"(expected "touch" or "mouse", found "pen")"},
      {R"({"while": {"all": []}})", "objects[0].look.while.all",
       "expected an array of one or more conditions, found an empty array"},
      {R"({"while": {"any": {"shown": "A"}}})", "objects[0].look.while.any",
       "expected an array of one or more conditions, found an object"},
      {R"({"while": {"all": [{"shown": "A"}, {"any": [{"shown": "Nobody"}]}]}})", "objects[0].look.while.all[1].any[0].shown",
       R"(no object has the id or name "Nobody")"},
      {R"({"while": {"any": [{"field": "A.Pause.speedUp", "at_least": 2}]}})", "objects[0].look.while.any[0].field",
       R"(Pause has no 32-bit integer field "speedUp")"},
      {R"({"while": {"shown": ""}})", "objects[0].look.while.shown", "expected a REF, found an empty string"},
      {R"({"while": {"field": "A.B.c", "at_least": 0.5}})", "objects[0].look.while.at_least", "expected a whole number"},
      {R"({"while": {"when": "A"}})", "objects[0].look.while.when",
       "unknown key; a while has shown, field and at_least, setting, pointer, all or any"},
      {R"({"while": {"shown": "Nobody"}})", "objects[0].look.while.shown", R"(no object has the id or name "Nobody")"},
      {R"({"while": {"field": "speedUp", "at_least": 2}})", "objects[0].look.while.field",
       R"("speedUp" is not of the form REF.Component.field)"},
      {R"({"while": {"field": "Nobody.BoingeyControlls.speedUp", "at_least": 2}})", "objects[0].look.while.field",
       R"(no object has the id or name "Nobody")"},
      {R"({"while": {"field": "A.BoingeyControlls.speedUp", "at_least": 2}})", "objects[0].look.while.field",
       R"(the object "A" carries no component BoingeyControlls)"},
      {R"({"while": {"field": "A.Pause.speedUp", "at_least": 2}})", "objects[0].look.while.field",
       R"(Pause has no 32-bit integer field "speedUp")"},
      {R"({"sprite": "../outside.svg"})", "objects[0].look.sprite",
       R"(the sprite path "../outside.svg" goes up with ".."; a sprite must lie inside the scene file's folder)"},
      {R"({"sprite": "sprites/../../outside.svg"})", "objects[0].look.sprite",
       R"(the sprite path "sprites/../../outside.svg" goes up)"},
      {R"({"sprite": ")" + absolute + R"("})", "objects[0].look.sprite",
       "the sprite path \"" + absolute + "\" is absolute; give it relative to the scene file's folder"},
      {R"({"sprite": "escape.svg"})", "objects[0].look.sprite",
       R"(the sprite "escape.svg" leads outside the scene file's folder through a symbolic link)"},
      {R"({"sprite": "up/outside.svg"})", "objects[0].look.sprite",
       R"(the sprite "up/outside.svg" leads outside the scene file's folder through a symbolic link)"},
      {R"({"sprite": "sprites/missing.svg"})", "objects[0].look.sprite", R"(the sprite "sprites/missing.svg" cannot be found: )"},
      {R"({"sprite": "sprites/block.svg/x.svg"})", "objects[0].look.sprite",
       R"(the sprite "sprites/block.svg/x.svg" cannot be found: )"},
      {R"({"sprite": "missing.svg"})", "objects[0].look.sprite", R"(the sprite "missing.svg" cannot be found: )"},
      {R"({"sprite": "notes.txt"})", "objects[0].look.sprite", R"(the sprite "notes.txt" is neither a .png nor a .svg file)"},
      {R"({"sprite": "folder.svg"})", "objects[0].look.sprite", R"(the sprite "folder.svg" is not a regular file)"},
      {R"({"sprite": ""})", "objects[0].look.sprite",
       "expected a file path relative to the scene file's folder, found an empty string"},
      {R"(top:"view": [])", "view", "expected an object of view keys, found an array"},
      {R"(top:"view": {"height": -1})", "view.height", "expected a number above 0"},
      {R"(top:"view": {"logical": [1280]})", "view.logical", "expected [w, h] in logical pixels, found an array of 1"},
      {R"(top:"view": {"logical": [1280.5, 720]})", "view.logical[0]", "expected a whole number from 1 to 8192"},
      {R"(top:"view": {"logical": [1280, 0]})", "view.logical[1]", "expected a whole number from 1 to 8192"},
      {R"(top:"view": {"background": "#fff"})", "view.background", "expected a colour"},
      {R"(top:"view": {"zoom": 2})", "view.zoom",
       "unknown key; a view has height, logical, background, camera, hero, pause, back, default, submit, hold_while, veil"},
      {R"(top:"view": {"hold_while": {"shown": "Nobody"}})", "view.hold_while.shown", R"(no object has the id or name "Nobody")"},
      {R"(top:"view": {"hold_while": true})", "view.hold_while", R"(expected {"shown": REF}, )"},
      {R"(top:"view": {"veil": "dark", "hero": "A"})", "view.veil", "expected a colour"},
      {R"(top:"view": {"veil": "#000000", "camera": "A"})", "view.veil",
       R"(a veil needs the view's "hero", the object whose distance from the camera it follows)"},
      {R"(top:"view": {"camera": 3})", "view.camera", "expected a REF (an id or a name), found an integer"},
      {R"(top:"view": {"hero": ""})", "view.hero", "expected a REF (an id or a name), found an empty string"},
      {R"(top:"view": {"camera": "Nobody"})", "view.camera", R"(no object has the id or name "Nobody")"},
      {R"(top:"view": {"hero": "Nobody"})", "view.hero", R"(no object has the id or name "Nobody")"},
      {R"(top:"view": {"pause": 3})", "view.pause", "expected a button's REF (an id or a name), found an integer"},
      {R"(top:"view": {"back": ["A", ""]})", "view.back[1]", "expected a button's REF (an id or a name), found an empty string"},
      {R"(top:"sounds": ["coin"])", "sounds", R"(expected {"Message": "cue"}, found an array)"},
      {R"(top:"sounds": {"Coin": "ding"})", "sounds.Coin",
       R"(expected a cue: "jump", "coin", "bonus", "floor", "fall", "purchase", "button" or "no"; found "ding")"},
      {R"(top:"sounds": {"": "coin"})", "sounds.", "a message name must not be empty"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.look);
    // rfind with a start of 0 can match only at the very beginning, so this asks whether the text
    // starts with "top:".
    const bool top = c.look.rfind("top:", 0) == 0;
    // substr(4) drops the marker "top:". The row top:"view": [] becomes {"view": [], "objects":
    // [{"name": "A"}]}, while a look value is set into the object's "look" key as it stands.
    const std::string text = top ? "{" + c.look.substr(4) + R"(, "objects": [{"name": "A"}]})"
                                 : R"({"objects": [{"name": "A", "components": [{"type": "Pause"}], "look": )" + c.look + "}]}";
    const Outcome o = check(text);
    // Exit code 2 is the one for a faulty scene file; the store that cannot be opened, at the end,
    // gives 1.
    EXPECT_EQ(o.exit_code, 2);
    // The file, the place and the reason must stand next to each other, so a right reason given
    // for a wrong place fails. The search allows for text after the reason, and for other problems
    // printed before or after it.
    EXPECT_NE(o.err.find((scenes_ / "s.json").string() + ": " + c.place + ": " + c.reason), std::string::npos) << o.err;
  }
}

// A sprite path is resolved once for the whole file; every object that names it still hears of its
// problem, and every one that names a good one gets it.
TEST_F(LookKeys, ASpriteNamedByManyObjectsIsJudgedForEachOfThem) {
  // Bad and good sprites alternate. If the result were remembered without its failure, C would
  // pass unnoticed after A; if a failure were carried over to the next object, B or D would be
  // blamed.
  const Outcome o = check(R"({"objects": [
    {"name": "A", "look": {"sprite": "missing.svg"}}, {"name": "B", "look": {"sprite": "sprites/block.svg"}},
    {"name": "C", "look": {"sprite": "missing.svg"}}, {"name": "D", "look": {"sprite": "sprites/block.svg"}}]})");
  EXPECT_EQ(o.exit_code, 2);
  const std::string file = (scenes_ / "s.json").string();
  EXPECT_NE(o.err.find(file + R"(: objects[0].look.sprite: the sprite "missing.svg" cannot be found)"), std::string::npos)
      << o.err;
  // The second object with the same bad path gets a message with its own index, so both places can
  // be mended after one run.
  EXPECT_NE(o.err.find(file + R"(: objects[2].look.sprite: the sprite "missing.svg" cannot be found)"), std::string::npos)
      << o.err;
  // Neither object with the good sprite may appear anywhere in the output, whatever the message.
  EXPECT_EQ(o.err.find("objects[1]"), std::string::npos) << o.err;
  EXPECT_EQ(o.err.find("objects[3]"), std::string::npos) << o.err;
}

// These references are judged by `play`. Plain exists but has no button, and Twin is the name of
// two objects, so the rows tell apart a name nobody bears, an object that cannot be pressed and a
// name that does not settle which one is meant.
TEST_F(LookKeys, PlayRefusesViewButtonsThatNameNoButtonBeforeOpeningAWindow) {
  struct Case {
    // The key as it stands inside "view", put into the scene text below.
    std::string view;
    std::string line;
  };
  // The place has an index only when the list has more than one entry: ["Plain"] is reported as
  // view.back, and ["Twin", "Plain"] as view.back[0] and view.back[1]. The same pair appears in
  // two rows because both of its problems must be reported, not just the first.
  const std::vector<Case> cases = {
      {R"("pause": "Nobody")", R"(view.pause: no object has the id or name "Nobody")"},
      {R"("back": ["Plain"])", R"(view.back: the object "Plain" has no button)"},
      {R"("back": ["Twin", "Plain"])",
       R"(view.back[0]: the name "Twin" is ambiguous: 2 objects bear it; give the one meant an id)"},
      {R"("back": ["Twin", "Plain"])", R"(view.back[1]: the object "Plain" has no button)"},
      {R"("default": ["Twin", "Plain"])", R"(view.default[1]: the object "Plain" has no button)"},
      {R"("submit": "Plain")", R"(view.submit: the object "Plain" has no button)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.view);
    const fs::path s = scene(R"({"view": {)" + c.view + R"(}, "objects": [
      {"name": "Keeper", "components": [{"type": "Pause"}]}, {"name": "Plain"},
      {"name": "Twin", "button": "Keeper.Pause.PauseGame"}, {"name": "Twin", "button": "Keeper.Pause.PauseGame"}]})");
    // The store is put in the test's own folder, so the run has nothing to do with a player's real
    // progress and goes away with the folder.
    const Outcome o = run_boingy({"play", "--scene", s.string(), "--store", (dir_ / "p.db").string()}, dir_);
    // The same exit code as `check` gives for a faulty scene, here from `play`.
    EXPECT_EQ(o.exit_code, 2);
    EXPECT_NE(o.err.find(s.string() + ": " + c.line), std::string::npos) << o.err;
  }
}

// A problem with the store is not the scene's, so it has its own exit code, 1, and a message that
// starts with the command and names the store's path.
TEST_F(LookKeys, PlayWithAStoreThatCannotBeOpenedSaysSoAndExitsOne) {
  // A regular file stands where the store's path needs a folder, so opening fails for every user.
  // Taking away permissions instead would not stop a test run as root.
  write_file(dir_ / "plain-file", "");
  const fs::path store = dir_ / "plain-file" / "progress.db";
  // The scene has no objects and no view and is valid, which leaves the store as the one thing
  // that can go wrong.
  const Outcome o = run_boingy({"play", "--scene", scene(R"({"objects": []})").string(), "--store", store.string()}, dir_);
  EXPECT_EQ(o.exit_code, 1);
  EXPECT_NE(o.err.find("boingy play: the progress store " + store.string() + " cannot be opened: "), std::string::npos) << o.err;
}

}  // namespace
