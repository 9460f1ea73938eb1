#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "scene/component_type.h"

namespace boingy {

// Finds the object a scene-file reference names; sets `reason` and returns null when it cannot.
using ReferenceResolver = std::function<Object*(const std::string& ref, std::string& reason)>;

// Fills one field from its scene-file value. Returns the reason when the value does not fit the
// field's kind (wrong kind, out of range, a reference that names no suitable object).
std::optional<std::string> assign_field(Component& component, const FieldInfo& field, const nlohmann::json& value,
                                        const ReferenceResolver& resolve);

// Whether an object-like field (scene object, text label, body or font) was left empty.
bool field_is_empty(Component& component, const FieldInfo& field);

// The field's current value as a scenario's dump prints it; a reference gives the object's id or name.
// `objects` is the scene, searched for the object that carries a referenced label or body.
nlohmann::json field_json(Component& component, const FieldInfo& field, const std::vector<std::unique_ptr<Object>>& objects);

// A 32-bit float as the shortest decimal that reads back to the same float (-22.2, not
// -22.200000762939453).
nlohmann::json float_json(float value);

// The shortest decimal text that reads back to the finite `value`. The web toolchain's libc++
// (before 14) has no floating-point std::to_chars; there the shortest "%.Ng" that reads back stands
// in: the same number, in to_chars's form but for a few where both forms are as short.
std::string shortest_float_text(float value);
// That stand-in, built everywhere so that it can be checked against to_chars.
std::string shortest_float_text_by_precision(float value);

// One line of JSON as a scenario's dump prints it: no spaces, and every non-integer number in the
// shortest form of the 32-bit float it came from (0 and -22 rather than 0.0 and -22.0).
std::string dump_line(const nlohmann::json& value);

}  // namespace boingy
