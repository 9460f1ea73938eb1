// The engine's semantics, each shown on a tiny scene of probe components that write what happens
// to them into a journal.
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/memory_store.h"
#include "engine/scene_loader.h"
#include "platform/calendar.h"
#include "scene/wiring_error.h"

namespace boingy {
namespace {

// Loads small JSON scenes through the real loader, drives them with operation calls, button
// presses or fixed-length frames, and compares the order of journal lines, the objects' state and
// the log with what is expected. The journal is one global written by the components of whichever
// scene is running, so the fixture empties it before each test and tests clear it again just
// before the part they check. A scene must be loaded before the fixture's helpers are used, as
// they work on the scene it leaves behind. Operations that fail do not throw into the test: they
// leave a line in the log, and taking the lines empties it.
std::vector<std::string> journal;

// Each callback and most operations leave a line, so the journal's order is the engine's order of
// calls. The operations that only change the target or the time scale write nothing, and their
// effect is read from the scene instead.
class Probe final : public Component {
 public:
  static void describe(Describe<Probe>& d) {
    BOINGY_FIELD(d, target);
    BOINGY_FIELD(d, to);
    BOINGY_FIELD(d, message);
    d.op("Ping", &Probe::Ping).op("Relay", &Probe::Relay).op("Steps", &Probe::Steps);
    d.op("Freeze", &Probe::Freeze).op("Teleport", &Probe::Teleport).op("Grow", &Probe::Grow);
    d.op("ShowTarget", &Probe::ShowTarget).op("HideTarget", &Probe::HideTarget);
  }
  Ref<Object> target;
  std::string to;
  std::string message;
  bool quiet_frames = false;

  void start() override { note("start"); }
  void update() override { note("update"); }
  void fixed_update() override { note("fixed"); }
  void on_zone_enter(const Collider& c) override { note("zone " + (c.object ? c.object->name() : "?")); }
  void on_contact_begin(std::string_view tag) override { note("begin " + std::string(tag)); }
  void on_contact_end(std::string_view tag) override { note("end " + std::string(tag)); }

  void Ping() { note("Ping"); }
  // The two notes bracket the send: what the receivers write lands between them, and a missing
  // "after" shows that the send itself failed and ended this operation.
  void Relay() {
    note("Relay before");
    send(to, message);
    note("Relay after");
  }
  // Run with no target, the dereference between the notes fails, so "step 1" without "step 2"
  // shows where the operation stopped.
  void Steps() {
    note("step 1");
    target->hide();
    note("step 2");
  }
  void Freeze() { services().set_time_scale(0); }
  void Teleport() { target->set_position({5, 7, 0}); }
  void Grow() { target->set_scale({2, 2, 1}); }
  void ShowTarget() { target->show(); }
  void HideTarget() { target->hide(); }

 private:
  // Uses the label name, which is the object's id where the scene gives one, so that several
  // objects named B can be told apart as "shownB" or "nestedB".
  void note(const std::string& what) { journal.push_back(object().label_name() + " " + what); }
};

// The same probe, quiet on the frame callbacks, for physics scenes that run many frames.
class Sensor final : public Component {
 public:
  static void describe(Describe<Sensor>&) {}
  void on_zone_enter(const Collider& c) override {
    journal.push_back(object().name() + " zone " + (c.object ? c.object->name() : "?"));
  }
  void on_contact_begin(std::string_view tag) override { journal.push_back(object().name() + " begin " + std::string(tag)); }
  void on_contact_end(std::string_view tag) override { journal.push_back(object().name() + " end " + std::string(tag)); }
};

// A component made of parts, one inside another, with numbered rows: its fields are registered by
// the parts and must reach the parts' members.
struct Banners {
  // The numbered macro makes one field per array element, counted from 1: Banner[0] is filled by
  // "Banner1" and Banner[2] by "Banner3".
  static void describe(Describe<Banners>& d) {
    BOINGY_NUMBERED(d, Banner);
    BOINGY_FIELD(d, count);
    // The operation takes the part, not the component that holds it, so the engine has to find the
    // Banners inside its owner before the call. The loop stops at the first empty element, leaving
    // later ones untouched.
    d.op("HideBanners", [](Banners& b) {
      for (Ref<Object>& banner : b.Banner) banner->hide();
    });
  }
  std::array<Ref<Object>, 3> Banner;
  std::int32_t count = 0;
};

struct Shelf {
  static void describe(Describe<Shelf>& d) {
    BOINGY_FIELD(d, Top);
    d.part(&Shelf::banners);
  }
  Ref<Object> Top;
  Banners banners;
};

// Registers one field before the part and one after it, so the order of the field list shows that
// a part's fields go in at the place where the part is registered, through both levels of nesting.
class Owner final : public Component {
 public:
  static void describe(Describe<Owner>& d) {
    BOINGY_FIELD(d, before);
    d.part(&Owner::shelf);
    BOINGY_FIELD(d, after, Access::Private);
  }
  std::int32_t before = 0;
  Shelf shelf;
  std::string after;
};

// Two parts that both have a member named `Top`: the second would be unreachable by its name.
class TwoTops final : public Component {
 public:
  static void describe(Describe<TwoTops>& d) { d.part(&TwoTops::first).part(&TwoTops::second); }
  Shelf first;
  Shelf second;
};

// Fills the browser's place in the platform without opening anything during a test.
class NoBrowser final : public Browser {
 public:
  void open(std::string_view) override {}
};

// The scene is declared last and so destroyed first, while the registry, store, settings and log
// that were handed to the loader still exist. Keep it below them.
class EngineTest : public testing::Test {
 protected:
  void SetUp() override { journal.clear(); }

  // Registers the two common component types, so a test that uses another type must add it to the
  // registry before calling this. The returned reference is good only until the next load replaces
  // the scene.
  Scene& load(const std::string& json) {
    registry_.add<Probe>("Probe");
    registry_.add<Sensor>("Sensor");
    // The process id keeps test processes running at the same time from writing over each other's
    // scene file.
    const auto path = std::filesystem::temp_directory_path() / ("boingy-engine-test-" + std::to_string(::getpid()) + ".json");
    // The stream is a temporary, closed at the end of this statement, so the whole text is on disk
    // before the loader opens the file.
    std::ofstream(path) << json;
    scene_ = load_scene(path, registry_, Platform{store_, calendar_, browser_, settings_}, log_);
    std::filesystem::remove(path);
    return *scene_;
  }

  // Searches hidden and nested objects too, unlike a message's search by name, so tests can reach
  // an object in order to show it. An unknown name throws, which fails the test at once.
  Object& object(const std::string& name) {
    for (const auto& o : scene_->objects()) {
      if (o->label_name() == name) return *o;
    }
    throw std::runtime_error("no object " + name);
  }

  // Runs the operation on the object's first component only, where a message reaches all of them.
  // The object must have a component, and its type must have registered the operation.
  void call(const std::string& name, const std::string& op) {
    Object& o = object(name);
    scene_->call(*o.components().front(), *o.components().front()->type().operation(op));
  }

  // Each frame lasts exactly one physics step, so at normal time scale every frame gives one fixed
  // update and one update. The step is 0.02 s, as the teleport test's numbers show, so 100 frames
  // are two seconds.
  void frames(int n) {
    for (int i = 0; i < n; ++i) scene_->run_frame(Scene::kFixedStep);
  }

  Registry registry_;
  MemoryStore store_;
  SystemCalendar calendar_;
  NoBrowser browser_;
  Settings settings_;
  Log log_;
  std::unique_ptr<Scene> scene_;
};

using Journal = std::vector<std::string>;

// B has two components: Relay runs on the first to its end, with C's Ping inside it, and then on
// the second. No frame has run, so the start lines come from the calls themselves: a component
// starts just before its first operation, and C starts once though it is pinged twice.
TEST_F(EngineTest, MessageRunsToCompletionOnEveryComponentBeforeTheSenderGoesOn) {
  load(R"({"objects": [
    {"name": "A", "components": [{"type": "Probe", "fields": {"to": "B", "message": "Relay"}}]},
    {"name": "B", "components": [{"type": "Probe", "fields": {"to": "C", "message": "Ping"}},
                                 {"type": "Probe", "fields": {"to": "C", "message": "Ping"}}]},
    {"name": "C", "components": [{"type": "Probe"}]}]})");
  journal.clear();
  call("A", "Relay");
  EXPECT_EQ(journal, (Journal{"A start", "A Relay before", "B start", "B Relay before", "C start", "C Ping", "B Relay after",
                              "B start", "B Relay before", "C Ping", "B Relay after", "A Relay after"}));
  EXPECT_TRUE(log_.take().empty());
}

// Three objects are named B: one hidden by its own flag, one by its parent's, one shown. Only the
// last gets callbacks and messages. The frame also shows the phases: every start, then every fixed
// update, then every update.
TEST_F(EngineTest, HiddenObjectsAreNotFoundAndDoNotAct) {
  load(R"({"objects": [
    {"name": "A", "components": [{"type": "Probe", "fields": {"to": "B", "message": "Ping"}}]},
    {"name": "B", "id": "hiddenB", "shown": false, "components": [{"type": "Probe"}]},
    {"name": "Parent", "shown": false, "children": [{"name": "B", "id": "nestedB", "components": [{"type": "Probe"}]}]},
    {"name": "B", "id": "shownB", "components": [{"type": "Probe"}]}]})");
  frames(1);
  EXPECT_EQ(journal, (Journal{"A start", "shownB start", "A fixed", "shownB fixed", "A update", "shownB update"}));
  journal.clear();
  call("A", "Relay");
  EXPECT_EQ(journal, (Journal{"A Relay before", "shownB Ping", "A Relay after"}));

  // With no shown B left, the send fails: the step before it stays done, the rest does not run.
  object("shownB").hide();
  journal.clear();
  call("A", "Relay");
  EXPECT_EQ(journal, (Journal{"A Relay before"}));
  const auto lines = log_.take();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("Probe on \"A\", Relay: no shown object is named \"B\""), std::string::npos) << lines[0];

  // Shown again through its parent, the nested B starts before its first callback.
  object("Parent").show();
  journal.clear();
  // Showing the parent is enough for nestedB, whose own flag was never off. The B hidden by its
  // own flag stays silent, and so does shownB, hidden above.
  frames(1);
  EXPECT_EQ(journal, (Journal{"nestedB start", "A fixed", "nestedB fixed", "A update", "nestedB update"}));
}

TEST_F(EngineTest, AnEmptyFieldEndsTheOperationAtThatStepAndOnlyThatOperation) {
  load(R"({"objects": [
    {"name": "A", "components": [{"type": "Probe", "fields": {"to": "B", "message": "Steps"}}]},
    {"name": "B", "components": [{"type": "Probe"}]}]})");
  frames(1);
  journal.clear();
  call("B", "Steps");
  EXPECT_EQ(journal, (Journal{"B step 1"}));
  auto lines = log_.take();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "Probe on \"B\", Steps: the field \"target\" is empty");

  // The same failure inside a message's receiver ends only the receiver; the sender goes on.
  journal.clear();
  call("A", "Relay");
  EXPECT_EQ(journal, (Journal{"A Relay before", "B step 1", "A Relay after"}));
  lines = log_.take();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "Probe on \"B\", Steps: the field \"target\" is empty");
}

// The object named Relay has a component that answers Ping and a forward for the same message, so
// both run, its own first, and both finish before the sender's second note.
TEST_F(EngineTest, AForwardPassesAMessageOnAfterTheObjectsOwnComponents) {
  load(R"({"objects": [
    {"name": "A", "components": [{"type": "Probe", "fields": {"to": "Relay", "message": "Ping"}}]},
    {"name": "Relay", "forward": {"Ping": "Keeper"}, "components": [{"type": "Probe"}]},
    {"name": "Keeper", "components": [{"type": "Probe"}]},
    {"name": "Loop1", "forward": {"Ping": "Loop2"}},
    {"name": "Loop2", "forward": {"Ping": "Loop1"}}]})");
  frames(1);
  journal.clear();
  call("A", "Relay");
  EXPECT_EQ(journal, (Journal{"A Relay before", "Relay Ping", "Keeper Ping", "A Relay after"}));
  EXPECT_TRUE(log_.take().empty());

  // A cycle of forwards ends with one report instead of a stack overflow.
  static_cast<Probe*>(object("A").components().front())->to = "Loop1";
  journal.clear();
  // Here the sender does not reach its second note: a cycle is a failure of the send itself,
  // unlike a step that fails inside a receiver, after which the sender goes on.
  call("A", "Relay");
  EXPECT_EQ(journal, (Journal{"A Relay before"}));
  const auto lines = log_.take();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("form a cycle"), std::string::npos) << lines[0];
}

// The ball's height is compared exactly after the freeze, since with no physics step run it cannot
// have changed by even a rounding error.
TEST_F(EngineTest, TimeScaleZeroStopsPhysicsButNotFrameCallbacks) {
  load(R"({"objects": [
    {"name": "A", "components": [{"type": "Probe"}]},
    {"name": "Ball", "body": {"type": "dynamic"}, "collider": {"circle": 0.5}}]})");
  frames(2);
  EXPECT_EQ(journal, (Journal{"A start", "A fixed", "A update", "A fixed", "A update"}));
  const float y = object("Ball").position().y;
  EXPECT_LT(y, 0);
  call("A", "Freeze");
  journal.clear();
  frames(3);
  EXPECT_EQ(journal, (Journal{"A update", "A update", "A update"}));
  EXPECT_EQ(object("Ball").position().y, y);
}

TEST_F(EngineTest, AZoneReportsEachEntryOnceAndAgainAfterBeingHiddenAndShown) {
  load(R"({"objects": [
    {"name": "Ground", "tag": "Ground", "position": [0, -1], "collider": {"box": [20, 1]}},
    {"name": "Zone", "collider": {"box": [4, 4], "trigger": true}, "components": [{"type": "Sensor"}]},
    {"name": "Hero", "body": {"type": "dynamic"}, "collider": {"box": [0.5, 0.5]}, "components": [{"type": "Sensor"}]},
    {"name": "Switch", "components": [{"type": "Probe", "fields": {"target": "Zone"}}]}]})");
  frames(100);  // the hero lands on the ground and stays inside the zone
  // Lines are counted, not compared as a whole journal, because the Switch's Probe adds its own
  // lines on every frame. The hero falls only from 0 to -0.25, well inside the zone's span of -2
  // to 2, so it never leaves and enters again.
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "Zone zone Hero"), 1);
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "Hero begin Ground"), 1);
  journal.clear();
  call("Switch", "HideTarget");
  frames(5);
  call("Switch", "ShowTarget");
  frames(5);
  // The journal was cleared before the hiding, so this one line is a new entry, reported although
  // the hero has not moved.
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "Zone zone Hero"), 1);
}

// Gravity is off for the hero, so nothing but the teleport could alter its velocity. One more
// frame then moves it from the new place: 5 + 1.5 × 0.02 = 5.03.
TEST_F(EngineTest, TeleportKeepsVelocity) {
  load(R"({"objects": [
    {"name": "Hero", "body": {"type": "dynamic", "gravityScale": 0}, "collider": {"box": [1, 1]}},
    {"name": "Mover", "components": [{"type": "Probe", "fields": {"target": "Hero"}}]}]})");
  object("Hero").body()->set_velocity({1.5f, -3});
  frames(1);
  call("Mover", "Teleport");
  EXPECT_FLOAT_EQ(object("Hero").position().x, 5);
  EXPECT_FLOAT_EQ(object("Hero").position().y, 7);
  EXPECT_FLOAT_EQ(object("Hero").body()->velocity().x, 1.5f);
  EXPECT_FLOAT_EQ(object("Hero").body()->velocity().y, -3);
  frames(1);
  EXPECT_NEAR(object("Hero").position().x, 5.03f, 1e-4);
}

TEST_F(EngineTest, AScaleChangeRebuildsTheColliderAtTheNewSize) {
  // The ground's top is at -0.5: a box of size s rests with its centre s/2 above it.
  load(R"({"objects": [
    {"name": "Ground", "tag": "Ground", "position": [0, -1], "collider": {"box": [20, 1]}},
    {"name": "Hero", "position": [0, 1], "body": {"type": "dynamic"}, "collider": {"box": [1, 1]}},
    {"name": "Sizer", "components": [{"type": "Probe", "fields": {"target": "Hero"}}]}]})");
  frames(150);
  EXPECT_NEAR(object("Hero").position().y, 0.0f, 0.03f);
  call("Sizer", "Grow");
  // At scale 2 the box is 2 high, and centred at 0 it reaches 0.5 into the ground. The frames give
  // physics time to push it out to rest at -0.5 + 1 = 0.5; with the old collider it would stay at
  // 0.
  frames(150);
  EXPECT_NEAR(object("Hero").position().y, 0.5f, 0.03f);
}

// A watched button's press is judged at the end of the next frame, by the watched label's text and
// the button's own shown flag: unchanged and still shown, the press did nothing; a larger number,
// it gained that much. The note shows over the button, with its cue, for the row's time or until
// the button is hidden.
TEST_F(EngineTest, APressIsJudgedByTheWatchedTextAndToldByANoteOverTheButton) {
  load(R"({
    "feedback": [{"buttons": ["Buy", "Hider"], "watch": "Balance", "seconds": 0.1,
                  "unchanged": {"note": "No", "text": "Not enough coins", "cue": "no", "offset": [0, 30]},
                  "gained": {"note": "Yes", "text": "+{} coins", "cue": "bonus"}}],
    "objects": [
      {"name": "Keeper", "components": [{"type": "Probe", "fields": {"target": "Hider"}}]},
      {"name": "Balance", "text": {"value": "10"}},
      {"name": "Buy", "position": [100, -50], "button": "Keeper.Probe.Ping"},
      {"name": "Hider", "position": [-100, 0], "button": "Keeper.Probe.HideTarget"},
      {"name": "Plain", "button": "Keeper.Probe.Ping"},
      {"name": "No", "shown": false, "text": {"value": ""}},
      {"name": "Yes", "shown": false, "text": {"value": ""}}]})");
  std::vector<Cue> heard;
  scene_->set_cue_listener([&](Cue c) { heard.push_back(c); });
  Object& no = object("No");
  Object& yes = object("Yes");
  // A reference to the label's live text: the buttons' operations do not touch the balance, so the
  // test writes the new amount here as a purchase or a reward would.
  std::string& balance = object("Balance").text_label()->text;
  frames(1);

  scene_->press(object("Buy"));
  EXPECT_FALSE(no.shown()) << "judged at the end of the frame, once the labels are drawn";
  frames(1);
  EXPECT_TRUE(no.shown());
  EXPECT_EQ(no.text_label()->text, "Not enough coins");
  // The button's place plus the row's offset: (100, -50) + (0, 30) = (100, -20).
  EXPECT_EQ(no.position(), (Vec3{100, -20, 0})) << "over the pressed button";
  EXPECT_EQ(heard, (std::vector<Cue>{Cue::No}));
  // Three frames are 0.06 s, less than the row's 0.1 s; three more make 0.12 s, and the note is
  // gone.
  frames(3);
  EXPECT_TRUE(no.shown());
  frames(3);
  EXPECT_FALSE(no.shown()) << "gone after the row's 0.1 s";

  scene_->press(object("Buy"));
  frames(1);
  ASSERT_TRUE(no.shown());
  scene_->press(object("Buy"));
  // Changed between the press and the end of the frame, so the gain is 410 - 10 = 400, which
  // replaces the {} in the row's text.
  balance = "410";
  frames(1);
  EXPECT_TRUE(yes.shown());
  EXPECT_EQ(yes.text_label()->text, "+400 coins");
  EXPECT_FALSE(no.shown()) << "one note at a time";
  EXPECT_EQ(heard, (std::vector<Cue>{Cue::No, Cue::No, Cue::Bonus}));

  // A note goes when its button does (the page it was on closed).
  object("Buy").hide();
  frames(1);
  EXPECT_FALSE(yes.shown());
  object("Buy").show();

  // Spent coins, a button its own press hides (a purchase hides its buy button) and a button that
  // is not watched: nothing to tell.
  scene_->press(object("Buy"));
  // A fall from 410 to 210 is neither of the outcomes this row lists, so it gives no note and no
  // cue, and the count of cues stays at three.
  balance = "210";
  scene_->press(object("Hider"));
  scene_->press(object("Plain"));
  frames(1);
  EXPECT_FALSE(no.shown());
  EXPECT_EQ(heard.size(), 3u);
  EXPECT_TRUE(log_.take().empty());
}

// A row with a "spent" outcome tells a purchase that went through, and how much it cost.
TEST_F(EngineTest, ASpendingIsToldWhereTheRowAsksForIt) {
  load(R"({
    "feedback": [{"buttons": ["Buy"], "watch": "Balance",
                  "unchanged": {"note": "Note", "text": "Not enough coins"},
                  "spent": {"note": "Note", "text": "-{}: yours", "cue": "bonus", "offset": [0, 30]}}],
    "objects": [
      {"name": "Keeper", "components": [{"type": "Probe"}]},
      {"name": "Balance", "text": {"value": "1500"}},
      {"name": "Buy", "position": [100, -50], "button": "Keeper.Probe.Ping"},
      {"name": "Note", "shown": false, "text": {"value": ""}}]})");
  std::vector<Cue> heard;
  scene_->set_cue_listener([&](Cue c) { heard.push_back(c); });
  Object& note = object("Note");
  frames(1);
  scene_->press(object("Buy"));
  // The {} takes the amount without a sign: 1500 - 500 = 1000, and the minus comes from the row's
  // own text. The second press finds 500 unchanged, and the same Note object takes the other
  // outcome's text.
  object("Balance").text_label()->text = "500";
  frames(1);
  EXPECT_TRUE(note.shown());
  EXPECT_EQ(note.text_label()->text, "-1000: yours");
  EXPECT_EQ(note.position(), (Vec3{100, -20, 0}));
  EXPECT_EQ(heard, (std::vector<Cue>{Cue::Bonus}));
  scene_->press(object("Buy"));
  frames(1);
  EXPECT_EQ(note.text_label()->text, "Not enough coins") << "500 buys nothing more";
}

TEST_F(EngineTest, APartsFieldsAreItsOwnersFieldsUnderTheMembersNames) {
  // Must come before the load, which builds the components and needs their type by then.
  registry_.add<Owner>("Owner");
  load(R"({"objects": [
    {"name": "One"}, {"name": "Three"}, {"name": "Top"},
    {"name": "O", "components": [{"type": "Owner", "fields":
      {"before": 4, "Top": "Top", "Banner1": "One", "Banner3": "Three", "count": 7}}]}]})");
  Component& component = *object("O").components().front();
  const auto& owner = static_cast<const Owner&>(component);

  std::vector<std::string> names;
  for (const FieldInfo& f : component.type().fields()) names.push_back(f.name);
  EXPECT_EQ(names, (std::vector<std::string>{"before", "Top", "Banner1", "Banner2", "Banner3", "count", "after"}));
  EXPECT_EQ(component.type().field("after")->access, Access::Private);
  // Comparing addresses shows that a field registered by an inner part leads to the member inside
  // this very owner, not merely to an equal value.
  EXPECT_EQ(component.type().field("count")->address(component), &owner.shelf.banners.count);
  EXPECT_EQ(component.type().field("Banner3")->address(component), &owner.shelf.banners.Banner[2]);

  EXPECT_EQ(owner.before, 4);
  EXPECT_EQ(owner.shelf.Top.get(), &object("Top"));
  EXPECT_EQ(owner.shelf.banners.Banner[0].get(), &object("One"));
  EXPECT_EQ(owner.shelf.banners.Banner[2].get(), &object("Three"));
  EXPECT_EQ(owner.shelf.banners.count, 7);

  // A part's operation is the owner's, and an empty row names itself by its numbered name.
  frames(1);
  // Banner2 was left out of the scene, so One is hidden, the second element ends the operation,
  // and Three is never reached.
  call("O", "HideBanners");
  EXPECT_FALSE(object("One").shown());
  EXPECT_TRUE(object("Three").shown());
  const auto lines = log_.take();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "Owner on \"O\", HideBanners: the field \"Banner2\" is empty");
}

// No scene is needed: the refusal comes from adding the type. The two shelves also share their
// banner and count names, but Top is registered first in each, so it is the one the message gives.
TEST(ComponentRegistry, AFieldNameRegisteredTwiceIsRefusedWhenTheTypeIsBuilt) {
  Registry registry;
  try {
    registry.add<TwoTops>("TwoTops");
    FAIL() << "a type with two fields named Top was registered";
  } catch (const std::logic_error& e) {
    EXPECT_STREQ(e.what(), "the component type TwoTops registers the field \"Top\" twice");
  }
}

}  // namespace
}  // namespace boingy
