/*
 * Turns a JSON array of steps into typed values and checks all of them before returning any.
 * read_script hands each element to parse_step, which looks up its single verb key in kVerbs,
 * checks the companion key and calls that verb's reader. A reader rejects bad input by throwing
 * Refusal, which read_script catches step by step and records with the step's place. The caller
 * therefore gets either the complete list or one FileError covering each refused step.
 */
#include "engine/script.h"

#include <algorithm>
#include <iterator>
#include <optional>

#include <nlohmann/json.hpp>

#include "engine/json_file.h"
#include "platform/calendar.h"
#include "platform/file_error.h"

namespace boingy {

using nlohmann::json;

namespace {

// Why a step is not valid; read_script collects one per step.
struct Refusal {
  std::string reason;
};

std::string quoted(const std::string& text) {
  return "\"" + text + "\"";
}

// The result refers to the string inside `value`, so it lasts only as long as that JSON does; the
// readers copy it into their step.
const std::string& need_string(const char* verb, const json& value, const char* what) {
  if (!value.is_string()) throw Refusal{quoted(verb) + " expects " + what + ", found " + json_kind(value)};
  return value.get_ref<const std::string&>();
}

// Unsigned values are tested before any conversion to int64: 18446744073709551615 would typically
// turn into -1 there and pass the signed range check. Floats are refused even when whole, such as
// 2.0.
bool fits_int32(const json& value) {
  if (!value.is_number_integer()) return false;
  if (value.is_number_unsigned()) return value.get<std::uint64_t>() <= 2147483647u;
  const std::int64_t n = value.get<std::int64_t>();
  return n >= -2147483648LL && n <= 2147483647;
}

StepAction parse_frames(const json& v, const json&) {
  // Split by signedness for the same reason as in fits_int32. 10000000 passes and 10000001 does
  // not; -1 is stopped by the signed branch.
  const bool whole =
      v.is_number_integer() && (v.is_number_unsigned() ? v.get<std::uint64_t>() <= step::kMaxFrames
                                                       : v.get<std::int64_t>() >= 0 && v.get<std::int64_t>() <= step::kMaxFrames);
  if (!whole) {
    throw Refusal{"\"frames\" expects a whole number from 0 to " + std::to_string(step::kMaxFrames) + ", found " + json_brief(v)};
  }
  return step::Frames{v.get<std::int64_t>()};
}

StepAction parse_hold(const json& v, const json&) {
  if (!v.is_boolean()) throw Refusal{"\"hold\" expects a bool"};
  return step::Hold{v.get<bool>()};
}

StepAction parse_press(const json& v, const json&) {
  return step::Press{need_string("press", v, "a reference")};
}

StepAction parse_type(const json& v, const json& s) {
  // at() finds the key because parse_step has already refused a step without its companion. When
  // both arguments are wrong, the text is the one reported.
  if (!s.at("text").is_string()) throw Refusal{"\"text\" expects a string"};
  const std::string& ref = need_string("type", v, "a reference to an input field");
  return step::Type{ref, s.at("text").get<std::string>()};
}

StepAction parse_send(const json& v, const json& s) {
  if (!s.at("message").is_string()) throw Refusal{"\"message\" expects a string"};
  const std::string& name = need_string("send", v, "an object name");
  return step::Send{name, s.at("message").get<std::string>()};
}

StepAction parse_call(const json& v, const json&) {
  return step::Call{need_string("call", v, "a reference")};
}

StepAction parse_enter(const json& v, const json&) {
  return step::Enter{need_string("enter", v, "a reference")};
}

StepAction parse_date_step(const json& v, const json&) {
  // A value that is not a string and a string that is no real date both end as nullopt, so they
  // share one message.
  const std::optional<Date> date = v.is_string() ? parse_date(v.get<std::string>()) : std::nullopt;
  if (!date) throw Refusal{"\"date\" expects a real date \"YYYY-MM-DD\", found " + json_brief(v)};
  return step::SetDate{*date};
}

StepAction parse_prefs(const json& v, const json&) {
  if (!v.is_object()) throw Refusal{"\"prefs\" expects an object of key to 32-bit integer"};
  step::Prefs prefs;
  for (const auto& [key, value] : v.items()) {
    if (!fits_int32(value)) {
      throw Refusal{"\"prefs\": the value of " + quoted(key) + " must be a 32-bit integer, found " + json_brief(value)};
    }
    // The narrowing loses nothing, since fits_int32 has accepted the value. items() walks a json
    // object in key order, so that is the order of the pairs, whatever the file's order.
    prefs.values.emplace_back(key, static_cast<std::int32_t>(value.get<std::int64_t>()));
  }
  return prefs;
}

StepAction parse_restart(const json& v, const json&) {
  if (!v.is_boolean() || !v.get<bool>()) throw Refusal{"\"restart\" expects true"};
  return step::Restart{};
}

StepAction parse_dump(const json& v, const json&) {
  if (!v.is_array()) throw Refusal{"\"dump\" expects an array of queries"};
  step::Dump dump;
  // An empty array passes and gives a Dump without queries.
  for (const json& q : v) {
    if (!q.is_string() || q.get_ref<const std::string&>().empty()) {
      throw Refusal{"\"dump\": each query is a non-empty string, found " + json_brief(q)};
    }
    dump.queries.push_back(q.get<std::string>());
  }
  return dump;
}

StepAction parse_screenshot(const json& v, const json&) {
  return step::Screenshot{need_string("screenshot", v, "a file path")};
}

// Every verb, the argument key that goes with it (type's "text", send's "message") and its reader.
struct Verb {
  const char* name;
  // Null when the verb takes no second key; otherwise it must also be listed in kCompanions, or
  // parse_step would take that key for an unknown verb.
  const char* companion;
  StepAction (*parse)(const json& value, const json& step);
};

constexpr Verb kVerbs[] = {
    {"frames", nullptr, parse_frames},   {"hold", nullptr, parse_hold},      {"press", nullptr, parse_press},
    {"type", "text", parse_type},        {"send", "message", parse_send},    {"call", nullptr, parse_call},
    {"enter", nullptr, parse_enter},     {"date", nullptr, parse_date_step}, {"prefs", nullptr, parse_prefs},
    {"restart", nullptr, parse_restart}, {"dump", nullptr, parse_dump},      {"screenshot", nullptr, parse_screenshot},
};

// The keys beside a verb, in the order in which their absence or presence is reported.
constexpr const char* kCompanions[] = {"text", "message"};

bool is_companion(const std::string& key) {
  return std::find_if(std::begin(kCompanions), std::end(kCompanions), [&](const char* c) { return key == c; }) !=
         std::end(kCompanions);
}

StepAction parse_step(const json& s) {
  if (!s.is_object()) throw Refusal{std::string("expected an object with one verb key, found ") + json_kind(s)};
  const Verb* verb = nullptr;
  for (const auto& [key, value] : s.items()) {
    // Companions are skipped here and judged once the verb is known. A step holding only "text"
    // thus leaves `verb` null and is told that it needs a verb.
    if (is_companion(key)) continue;
    // `k` is an ordinary reference to the key, because C++17 does not let a lambda capture a
    // structured binding by name.
    const Verb* known = std::find_if(std::begin(kVerbs), std::end(kVerbs), [&k = key](const Verb& v) { return k == v.name; });
    if (known == std::end(kVerbs)) throw Refusal{"unknown verb " + quoted(key)};
    if (verb != nullptr) throw Refusal{"a step has one verb, found " + quoted(verb->name) + " and " + quoted(key)};
    verb = known;
  }
  if (verb == nullptr) throw Refusal{"a step needs a verb"};
  // Both companions are checked for every verb, and the first mismatch wins. For {"send": "A",
  // "text": "x"}, "text" is refused as not belonging before the absence of "message" is noticed.
  for (const char* companion : kCompanions) {
    const bool belongs = verb->companion != nullptr && std::string(verb->companion) == companion;
    if (s.contains(companion) && !belongs) {
      throw Refusal{quoted(companion) + " does not belong to a " + quoted(verb->name) + " step"};
    }
    if (!s.contains(companion) && belongs) throw Refusal{"a " + quoted(verb->name) + " step needs " + quoted(companion)};
  }
  return verb->parse(s.at(verb->name), s);
}

}  // namespace

std::string step_place(std::size_t index) {
  return "step " + std::to_string(index);
}

std::vector<Step> read_script(const std::filesystem::path& path) {
  const json script = read_json_file(path);
  if (!script.is_array()) {
    throw FileError(path.string(), "top level", std::string("expected an array of steps, found ") + json_kind(script));
  }
  std::vector<Step> steps;
  std::vector<Problem> problems;
  steps.reserve(script.size());
  for (std::size_t i = 0; i < script.size(); ++i) {
    // Catching inside the loop lets the later steps be checked too. Only Refusal is collected;
    // other exceptions leave read_script at once.
    try {
      steps.push_back({i, parse_step(script[i])});
    } catch (const Refusal& r) {
      problems.push_back({step_place(i), r.reason});
    }
  }
  // A single refused step discards the whole list, so in a returned list each step's index equals
  // its position.
  if (!problems.empty()) throw FileError(path.string(), std::move(problems));
  return steps;
}

}  // namespace boingy
