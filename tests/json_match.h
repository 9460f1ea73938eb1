#pragma once

// Compares what `boingy run` printed with what a test expects. An expected value may be a
// tolerance form, {"near": NUMBER or [NUMBER, ...], "within": TOLERANCE}: the printed number (or
// each number of the printed array) must lie within TOLERANCE of the expected one. Positions that
// physics settles are expected so, from the layout's own numbers, not copied from a run. A dump
// line never holds an object below its top level, so the form cannot be mistaken for a value.
#include <cmath>
#include <cstddef>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace boingy::testing_support {

inline bool is_tolerance_form(const nlohmann::json& expected) {
  return expected.is_object() && expected.size() == 2 && expected.contains("near") && expected.contains("within");
}

// Why `actual` does not match `expected`, or nothing when it does; `where` names the place.
inline std::optional<std::string> json_mismatch(const nlohmann::json& actual, const nlohmann::json& expected,
                                                const std::string& where = "") {
  const auto differ = [&](const std::string& why) -> std::optional<std::string> {
    return (where.empty() ? std::string("the line") : where) + ": " + why + ": expected " + expected.dump() + ", printed " +
           actual.dump();
  };
  if (is_tolerance_form(expected)) {
    const nlohmann::json& near = expected["near"];
    const nlohmann::json& within = expected["within"];
    if (!within.is_number() || within.get<double>() < 0) return differ("\"within\" must be a number of 0 or more");
    const double tolerance = within.get<double>();
    const auto close = [tolerance](const nlohmann::json& a, const nlohmann::json& e) {
      return a.is_number() && e.is_number() && std::fabs(a.get<double>() - e.get<double>()) <= tolerance;
    };
    if (near.is_number()) return close(actual, near) ? std::nullopt : differ("not within the tolerance");
    if (!near.is_array() || !actual.is_array() || actual.size() != near.size()) return differ("not the same shape");
    for (std::size_t i = 0; i < near.size(); ++i) {
      if (!close(actual[i], near[i])) return differ("element " + std::to_string(i) + " is not within the tolerance");
    }
    return std::nullopt;
  }
  if (expected.is_object() && actual.is_object()) {
    for (const auto& [key, value] : expected.items()) {
      if (!actual.contains(key)) return differ("\"" + key + "\" was not printed");
    }
    for (const auto& [key, value] : actual.items()) {
      if (!expected.contains(key)) return differ("\"" + key + "\" was not expected");
      if (auto m = json_mismatch(value, expected[key], where.empty() ? key : where + "." + key)) return m;
    }
    return std::nullopt;
  }
  if (expected.is_array() && actual.is_array()) {
    if (expected.size() != actual.size()) return differ("not the same length");
    for (std::size_t i = 0; i < expected.size(); ++i) {
      if (auto m = json_mismatch(actual[i], expected[i], where + "[" + std::to_string(i) + "]")) return m;
    }
    return std::nullopt;
  }
  return actual == expected ? std::nullopt : differ("different");
}

}  // namespace boingy::testing_support
