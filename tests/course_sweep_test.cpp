// No trap on the shipped courses: on every floor of both courses, at every speed and jump level a
// player can have there, a jump taken at any frame ends with the hero running on, finishing or
// losing the run, never held still. The floors are read from the scene (its "Ground" solids and its
// finish zones) and the jumps play on the real physics, through the engine, one scene per floor.
#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "boingy_process.h"
#include "course/checkpoint_rows.h"
#include "course/finish_zone.h"
#include "engine/scene.h"
#include "game_services.h"
#include "runner/hero_controller.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using namespace boingy;

const fs::path kScene = fs::path(BOINGY_SOURCE_DIR) / "assets/scenes/main.json";

constexpr float kStep = static_cast<float>(Scene::kFixedStep);
constexpr float kGravity = 9.81f;
constexpr int kLevels = 6;
// Held still: for this many frames (one second) the hero stayed inside a square this wide.
constexpr int kStillFrames = 50;
constexpr float kStillBox = 0.01f;
// Running on: this many frames in a row at the full run speed on level ground end a jump.
constexpr int kRunningFrames = 10;
constexpr int kRunUpFrames = 3;
// A jump's case ends after this long at the latest, whatever the hero does.
constexpr int kCaseFrames = 400;
// How far from where it starts a solid with a moving body is looked for.
constexpr float kMovingReach = 15;

const char* const kCourseNames[2] = {"normal", "castle"};
constexpr Vec3 kStarts[2] = {kNormalStart, kCastleStart};

struct Rect {
  float x0, y0, x1, y1;
  bool overlaps(const Rect& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
};

// What the sweep needs of the scene file: its solids, which of them are ground, the floor tops by
// the finish zones, and the hero's size.
struct Layout {
  struct Solid {
    Rect rect;
    bool ground;
    bool moves;  // has a body that is not static: where it will be is not where it starts
  };
  std::vector<Solid> solids;
  std::vector<float> floor_top[2];  // by course (normal, castle), floor 1 first: the finish zone's bottom
  float course_end[2] = {0, 0};     // the right end of each course's last finish zone
  float hero_half = 0.4f;
};

std::optional<std::size_t> finish_row(const json& object) {
  for (const json& c : object.value("components", json::array())) {
    for (std::size_t i = 0; i < kFinishZones.size(); ++i) {
      if (c.value("type", "") == kFinishZones[i].type) return i;
    }
  }
  return std::nullopt;
}

Layout read_layout(const json& scene) {
  Layout layout;
  for (auto& tops : layout.floor_top) tops.assign(kFloors, NAN);
  const std::function<void(const json&, float, float, float, float)> walk = [&](const json& o, float px, float py, float sx,
                                                                                float sy) {
    const json pos = o.value("position", json::array({0, 0}));
    const json scale = o.value("scale", json::array({1, 1}));
    const float x = px + sx * pos[0].get<float>(), y = py + sy * pos[1].get<float>();
    const float wsx = sx * scale[0].get<float>(), wsy = sy * scale[1].get<float>();
    if (const auto col = o.find("collider"); col != o.end() && col->contains("box")) {
      const json off = col->value("offset", json::array({0, 0}));
      const float cx = x + wsx * off[0].get<float>(), cy = y + wsy * off[1].get<float>();
      const float hw = std::abs(wsx) * (*col)["box"][0].get<float>() / 2, hh = std::abs(wsy) * (*col)["box"][1].get<float>() / 2;
      const Rect rect{cx - hw, cy - hh, cx + hw, cy + hh};
      if (o.value("name", "") == "Boingy") {
        layout.hero_half = hw;
      } else if (!col->value("trigger", false)) {
        const std::string body = o.contains("body") ? o["body"].value("type", "static") : "static";
        layout.solids.push_back({rect, o.value("tag", "") == "Ground", body != "static"});
      } else if (const auto row = finish_row(o)) {
        const std::size_t course = *row / kFloors;
        layout.floor_top[course][*row % kFloors] = rect.y0;
        layout.course_end[course] = std::max(layout.course_end[course], rect.x1);
      }
    }
    for (const json& child : o.value("children", json::array())) walk(child, x, y, wsx, wsy);
  };
  for (const json& o : scene.at("objects")) walk(o, 0, 0, 1, 1);
  return layout;
}

// The levels (speed, jump) at which each floor is first reached, floor 1 first, as the scene's
// generator lays the floors for them (its FLOOR_LEVELS); a player there may have any higher ones.
std::vector<std::array<int, 2>> first_levels() {
  const std::string text = testing_support::read_file(fs::path(BOINGY_SOURCE_DIR) / "scripts/make-scene");
  const std::string key = "\nFLOOR_LEVELS = [";
  const std::size_t from = text.find(key);
  if (from == std::string::npos) return {};
  std::vector<int> numbers;
  for (std::size_t i = from + key.size(); i < text.size() && text[i] != ']'; ++i) {
    if (std::isdigit(static_cast<unsigned char>(text[i])) == 0) continue;
    numbers.push_back(std::stoi(text.substr(i)));
    while (i + 1 < text.size() && std::isdigit(static_cast<unsigned char>(text[i + 1])) != 0) ++i;
  }
  std::vector<std::array<int, 2>> out;
  for (std::size_t i = 0; i + 1 < numbers.size(); i += 2) out.push_back({numbers[i], numbers[i + 1]});
  return out;
}

struct Params {
  int course;  // 0 normal, 1 castle
  int floor;   // 1 to 9
};

std::string name_of(const testing::TestParamInfo<Params>& info) {
  return std::string(kCourseNames[info.param.course]) + "Floor" + std::to_string(info.param.floor);
}

// The shipped scene, one run going, and the hero's controller to set his levels.
class CourseSweep : public testing::TestWithParam<Params> {
 protected:
  void SetUp() override {
    layout_ = read_layout(json::parse(testing_support::read_file(kScene)));
    for (int course = 0; course < 2; ++course) {
      for (std::size_t floor = 0; floor < kFloors; ++floor) {
        ASSERT_TRUE(std::isfinite(layout_.floor_top[course][floor]))
            << "no finish zone found for " << kCourseNames[course] << " floor " << floor + 1;
      }
    }
    levels_ = first_levels();
    ASSERT_EQ(levels_.size(), kFloors) << "scripts/make-scene: FLOOR_LEVELS, one (speed, jump) pair per floor";
    scene_ = services_.load(kScene);
    ASSERT_NE(scene_, nullptr);
    scene_->run_frame(kStep);
    hero_ = scene_->find("Boingy");
    ASSERT_NE(hero_, nullptr);
    for (Component* c : hero_->components()) {
      if (auto* controls = dynamic_cast<HeroController*>(c)) controls_ = controls;
    }
    ASSERT_NE(controls_, nullptr);
    Object* menu = scene_->find("Menu");
    ASSERT_NE(menu, nullptr);
    for (Component* c : menu->components()) {
      if (const Operation* op = c->type().operation("StartGame")) start_game_ = [this, c, op] { scene_->call(*c, *op); };
    }
    ASSERT_TRUE(start_game_);
    start_game_();
  }

  // The ground of this floor: every "Ground" solid of the course whose top is at or above the
  // floor's own and below the next floor's.
  std::vector<Rect> grounds() const {
    const Params p = GetParam();
    const std::vector<float>& tops = layout_.floor_top[p.course];
    const float lo = tops[static_cast<std::size_t>(p.floor - 1)] - 0.05f;
    const float hi = p.floor < static_cast<int>(kFloors) ? tops[static_cast<std::size_t>(p.floor)] - 0.05f : INFINITY;
    const float left = kStarts[p.course].x - 10, right = layout_.course_end[p.course];
    std::vector<Rect> out;
    for (const Layout::Solid& s : layout_.solids) {
      const float cx = (s.rect.x0 + s.rect.x1) / 2;
      if (s.ground && cx > left && cx < right && s.rect.y1 >= lo && s.rect.y1 < hi) out.push_back(s.rect);
    }
    return out;
  }

  // Whether a jump from `x` on `ground` can meet anything but that ground's flat top: anything
  // solid in the box it sweeps (a moving one anywhere near it), or the ground's end under it.
  bool may_meet_something(const Rect& ground, float x, float speed, float jump) const {
    const float h = layout_.hero_half, air = 2 * jump / kGravity + 0.1f;
    const Rect swept{x - h - 0.05f, ground.y1 - 0.05f, x + h + speed * air + 0.05f,
                     ground.y1 + 2 * h + jump * jump / (2 * kGravity) + 0.1f};
    if (swept.x0 < ground.x0 || swept.x1 > ground.x1) return true;
    return std::any_of(layout_.solids.begin(), layout_.solids.end(), [&](const Layout::Solid& s) {
      if (s.rect.x0 == ground.x0 && s.rect.y1 == ground.y1 && s.rect.x1 == ground.x1) return false;
      // A solid that moves may be anywhere near where it starts.
      const float reach = s.moves ? kMovingReach : 0;
      return Rect{s.rect.x0 - reach, s.rect.y0 - reach, s.rect.x1 + reach, s.rect.y1 + reach}.overlaps(swept);
    });
  }

  enum class End { RunningOn, RunOver, TimedOut, Held };
  struct Outcome {
    End end;
    Vec3 where;
  };

  // Puts the hero on `ground` at `x`, running at `speed` with the jump `jump`, runs `run_up` frames,
  // holds for one frame when `jump_now`, and plays on until the case ends.
  Outcome play(const Rect& ground, float x, int speed, int jump, int run_up, bool jump_now, int limit) {
    controls_->speedArtefact = speed;
    controls_->jumpSpeed = jump;
    hero_->set_position({x, ground.y1 + layout_.hero_half + 0.005f, 0});
    hero_->body()->set_velocity({static_cast<float>(speed), 0});
    Vec3 anchor = hero_->position(), last = anchor;
    int still = 0, running = 0;
    for (int frame = 0; frame < limit; ++frame) {
      scene_->set_pointer_held(jump_now && frame == run_up);
      scene_->run_frame(kStep);
      ++frames_;
      const Vec3 p = hero_->position();
      // Sent back to a start point: the run is over (a hazard, a finish, or the game's own guard).
      if (std::abs(p.x - last.x) > 2 || std::abs(p.y - last.y) > 2) {
        start_game_();
        return {End::RunOver, p};
      }
      if (std::abs(p.x - anchor.x) < kStillBox && std::abs(p.y - anchor.y) < kStillBox) {
        if (++still >= kStillFrames) return {End::Held, p};
      } else {
        anchor = p;
        still = 0;
      }
      const bool level_run = p.x - last.x > 0.9f * static_cast<float>(speed) * kStep && std::abs(p.y - last.y) < 1e-3f;
      running = level_run ? running + 1 : 0;
      if (jump_now && frame > run_up + 5 && running >= kRunningFrames) return {End::RunningOn, p};
      last = p;
    }
    scene_->set_pointer_held(false);
    return {End::TimedOut, last};
  }

  test::GameServices services_;
  Layout layout_;
  std::vector<std::array<int, 2>> levels_;
  std::unique_ptr<Scene> scene_;
  Object* hero_ = nullptr;
  HeroController* controls_ = nullptr;
  std::function<void()> start_game_;
  long frames_ = 0;
};

TEST_P(CourseSweep, NoJumpLeavesTheHeroHeldStill) {
  const Params p = GetParam();
  const std::vector<Rect> floor = grounds();
  ASSERT_FALSE(floor.empty()) << "no ground found for " << kCourseNames[p.course] << " floor " << p.floor;
  const float start_x = kStarts[p.course].x;
  const float h = layout_.hero_half;
  long cases = 0;
  int held = 0;
  // Each place the hero is held at is told once, with the first case that finds it.
  std::map<std::pair<long, long>, std::string> places;
  const auto report = [&](int speed_level, int jump_level, const char* what, float x, const Outcome& o) {
    ++held;
    const std::pair<long, long> place{std::lround(o.where.x * 10), std::lround(o.where.y * 10)};
    if (places.count(place) != 0) return;
    std::ostringstream line;
    line << "speed level " << speed_level << ", jump level " << jump_level << ", " << what << " x = " << x << ": held still at ("
         << o.where.x << ", " << o.where.y << ") for a second";
    places.emplace(place, line.str());
  };
  const std::array<int, 2> first = levels_[static_cast<std::size_t>(p.floor - 1)];
  for (int speed_level = first[0]; speed_level <= kLevels; ++speed_level) {
    for (int jump_level = first[1]; jump_level <= kLevels; ++jump_level) {
      const int speed = speed_level + 2, jump = jump_level + 5;
      const float per_frame = static_cast<float>(speed) * kStep;
      for (const Rect& g : floor) {
        const float lo = std::max(g.x0 + h + 0.02f, start_x), hi = g.x1 + h - 0.1f;
        if (lo >= hi) continue;
        // No jump at all: he runs the ground to its end.
        const int run_frames = static_cast<int>((g.x1 - lo) / per_frame) + 150;
        if (const Outcome o = play(g, lo, speed, jump, 0, false, run_frames); o.end == End::Held) {
          report(speed_level, jump_level, "running from", lo, o);
        }
        ++cases;
        // A jump taken at every frame of the run.
        for (float x = lo; x < hi; x += per_frame) {
          if (!may_meet_something(g, x, static_cast<float>(speed), static_cast<float>(jump))) continue;
          const int run_up = std::max(1, std::min(kRunUpFrames, static_cast<int>((x - lo) / per_frame)));
          const float from = x - static_cast<float>(run_up) * per_frame;
          if (const Outcome o = play(g, from, speed, jump, run_up, true, kCaseFrames); o.end == End::Held) {
            report(speed_level, jump_level, "jump from", x, o);
          }
          ++cases;
        }
      }
    }
  }
  std::printf("%s floor %d: %ld cases, %ld frames, %d held still\n", kCourseNames[p.course], p.floor, cases, frames_, held);
  std::ostringstream where;
  for (const auto& [place, line] : places) where << "\n  " << line;
  EXPECT_EQ(held, 0) << kCourseNames[p.course] << " floor " << p.floor << ": the hero is held still in " << held << " cases, at "
                     << places.size() << " places:" << where.str();
}

std::vector<Params> every_floor() {
  std::vector<Params> out;
  for (int course = 0; course < 2; ++course) {
    for (int floor = 1; floor <= static_cast<int>(kFloors); ++floor) out.push_back({course, floor});
  }
  return out;
}

INSTANTIATE_TEST_SUITE_P(ShippedCourses, CourseSweep, testing::ValuesIn(every_floor()), name_of);

}  // namespace
