#pragma once

// A scenario script: the steps `boingy run` plays, each read once into a typed value.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "scene/calendar.h"

namespace boingy {

namespace step {

// A frame count above this in one step is surely a mistake.
inline constexpr std::int64_t kMaxFrames = 10'000'000;

struct Frames {
  std::int64_t count = 0;  // 0 .. kMaxFrames
};
struct Hold {
  bool held = false;
};
struct Press {
  std::string ref;
};
struct Type {
  std::string ref;
  std::string text;
};
struct Send {
  std::string name;
  std::string message;
};
struct Call {
  std::string path;  // REF.Component.Operation
};
struct Enter {
  std::string ref;
};
struct SetDate {
  Date date;
};
struct Prefs {
  std::vector<std::pair<std::string, std::int32_t>> values;  // in the order of the keys' text
};
struct Restart {};
struct Dump {
  std::vector<std::string> queries;  // each non-empty
};
struct Screenshot {
  std::string path;
};

}  // namespace step

using StepAction = std::variant<step::Frames, step::Hold, step::Press, step::Type, step::Send, step::Call, step::Enter,
                                step::SetDate, step::Prefs, step::Restart, step::Dump, step::Screenshot>;

struct Step {
  std::size_t index = 0;  // its place in the script, from 0: messages name it "step N"
  StepAction action;
};

// The place of a step in messages: "step N".
std::string step_place(std::size_t index);

// Reads a script and checks every step (its verb and arguments) before anything runs. Throws
// FileError naming the file and, for each step that is not valid, its place and the reason.
std::vector<Step> read_script(const std::filesystem::path& path);

}  // namespace boingy
