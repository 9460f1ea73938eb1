/*
 * Converts component fields from scene-file JSON and back. assign_field checks a value against the
 * field's kind before it writes, so a refused value leaves the field as it was; references go
 * through the resolver and are bound to the object, its label or its body. field_json goes the
 * other way and searches the scene's objects for the one that carries a label or body. Floats pass
 * through float_json and dump_line, which keep a 32-bit value in its shortest decimal form.
 */
#include "engine/field_values.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "engine/json_file.h"
#include "scene/body.h"

namespace boingy {

using nlohmann::json;

namespace {

// Takes JSON integers as well as decimals. The range is checked on the double, before the cast:
// 1e39 is a finite double but too large for a float, so it gives nothing.
std::optional<float> as_float(const json& v) {
  if (!v.is_number()) return std::nullopt;
  const double d = v.get<double>();
  if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) return std::nullopt;
  return static_cast<float>(d);
}

template <class T>
T& member(Component& c, const FieldInfo& f) {
  // The address is untyped, so T must be the type that belongs to `f.kind`; nothing here checks
  // it.
  return *static_cast<T*>(f.address(c));
}

// An empty result means success, and a text is the reason for refusal.
std::optional<std::string> assign_reference(Component& c, const FieldInfo& f, const json& v, const ReferenceResolver& resolve) {
  if (v.is_null()) return std::nullopt;  // left empty on purpose
  if (!v.is_string()) return std::string("expected ") + kind_name(f.kind) + ", found " + json_kind(v);
  std::string reason;
  Object* target = resolve(v.get<std::string>(), reason);
  if (target == nullptr) return reason;
  // A label or body field needs more than an existing object: the object must carry that part, or
  // the field stays unbound and the reason names the reference.
  switch (f.kind) {
    case FieldKind::Object: member<Ref<Object>>(c, f).bind(target); break;
    case FieldKind::Label:
      if (target->text_label() == nullptr) return "the object \"" + v.get<std::string>() + "\" has no text label";
      member<Ref<TextLabel>>(c, f).bind(target->text_label());
      break;
    case FieldKind::BodyRef:
      if (target->body() == nullptr) return "the object \"" + v.get<std::string>() + "\" has no body";
      member<Ref<Body>>(c, f).bind(target->body());
      break;
    default: break;
  }
  return std::nullopt;
}

// Two numbers are enough: [3, 4] sets x and y and leaves z as Vec3 constructs it. One bad element
// refuses the whole vector.
std::optional<Vec3> as_vector(const json& v) {
  if (!v.is_array() || v.size() < 2 || v.size() > 3) return std::nullopt;
  Vec3 out;
  float* slots[] = {&out.x, &out.y, &out.z};
  for (std::size_t i = 0; i < v.size(); ++i) {
    auto f = as_float(v[i]);
    if (!f) return std::nullopt;
    *slots[i] = *f;
  }
  return out;
}

// Compares addresses, not contents; `kind` says which part of each object to compare with.
const Object* owner_of(const void* part, FieldKind kind, const std::vector<std::unique_ptr<Object>>& objects) {
  for (const auto& o : objects) {
    if (kind == FieldKind::Label && o->text_label() == part) return o.get();
    if (kind == FieldKind::BodyRef && o->body() == part) return o.get();
  }
  return nullptr;
}

json name_or_null(const Object* o) {
  return o == nullptr ? json(nullptr) : json(o->label_name());
}

}  // namespace

std::optional<std::string> assign_field(Component& c, const FieldInfo& f, const json& v, const ReferenceResolver& resolve) {
  // Made only when a value does not fit: a scene assigns thousands of fields.
  const auto expected = [&] { return std::string("expected ") + kind_name(f.kind) + ", found " + json_kind(v); };
  switch (f.kind) {
    case FieldKind::Int: {
      if (!v.is_number_integer()) return expected();
      // Unsigned values are compared as unsigned first: 18446744073709551615 read as a signed
      // 64-bit integer would turn into -1 and pass the range check.
      if (v.is_number_unsigned() ? v.get<std::uint64_t>() > std::uint64_t{std::numeric_limits<std::int32_t>::max()}
                                 : (v.get<std::int64_t>() > std::numeric_limits<std::int32_t>::max() ||
                                    v.get<std::int64_t>() < std::numeric_limits<std::int32_t>::min())) {
        return "the integer " + json_brief(v) + " is out of the 32-bit range";
      }
      member<std::int32_t>(c, f) = static_cast<std::int32_t>(v.get<std::int64_t>());
      return std::nullopt;
    }
    case FieldKind::Float: {
      auto x = as_float(v);
      // Two different failures: 1e39 is a number out of range, while a string is the wrong kind.
      if (!x) return v.is_number() ? "the number " + json_brief(v) + " is out of range for a 32-bit float" : expected();
      member<float>(c, f) = *x;
      return std::nullopt;
    }
    case FieldKind::Bool:
      if (!v.is_boolean()) return expected();
      member<bool>(c, f) = v.get<bool>();
      return std::nullopt;
    case FieldKind::Text:
      if (!v.is_string()) return expected();
      member<std::string>(c, f) = v.get<std::string>();
      return std::nullopt;
    case FieldKind::Vector: {
      auto x = as_vector(v);
      if (!x) return "expected a vector [x, y, z] of numbers, found " + std::string(json_kind(v));
      member<Vec3>(c, f) = *x;
      return std::nullopt;
    }
    case FieldKind::FontName:
      // As with references, null is accepted and leaves the field unchanged.
      if (v.is_null()) return std::nullopt;
      if (!v.is_string()) return expected();
      member<Font>(c, f).name = v.get<std::string>();
      return std::nullopt;
    case FieldKind::Object:
    case FieldKind::Label:
    case FieldKind::BodyRef: return assign_reference(c, f, v, resolve);
    case FieldKind::LabelList: return std::string("the field is filled by the component itself");
  }
  return expected();
}

// Only references and fonts can be empty; a number, bool, text or vector never counts as such, not
// even 0 or "".
bool field_is_empty(Component& c, const FieldInfo& f) {
  switch (f.kind) {
    case FieldKind::Object: return !member<Ref<Object>>(c, f);
    case FieldKind::Label: return !member<Ref<TextLabel>>(c, f);
    case FieldKind::BodyRef: return !member<Ref<Body>>(c, f);
    case FieldKind::FontName: return member<Font>(c, f).name.empty();
    default: return false;
  }
}

std::string shortest_float_text_by_precision(float value) {
  char buf[32];
  // Nine significant digits always read back to the same float.
  for (int precision = 1; precision <= 9; ++precision) {
    // For -22.2f, one digit gives "-2e+01" and two give "-22", which read back as other floats;
    // three give "-22.2", which matches and ends the loop.
    std::snprintf(buf, sizeof buf, "%.*g", precision, static_cast<double>(value));
    if (std::strtof(buf, nullptr) == value) break;
  }
  return buf;
}

std::string shortest_float_text(float value) {
#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 14000
  return shortest_float_text_by_precision(value);
#else
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  // to_chars writes no terminating NUL, so the string is built from the range up to `end`.
  return ec == std::errc() ? std::string(buf, end) : shortest_float_text_by_precision(value);
#endif
}

json float_json(float value) {
  // JSON has no infinity or NaN, so these become null.
  if (!std::isfinite(value)) return json(nullptr);
  // The double nearest the shortest float text prints back as that same text.
  return json(std::strtod(shortest_float_text(value).c_str(), nullptr));
}

std::string dump_line(const json& value) {
  switch (value.type()) {
    case json::value_t::number_float: {
      // Narrowing comes first, so the text is the shortest for the float and not for the double:
      // 0.0 prints as 0.
      const auto f = static_cast<float>(value.get<double>());
      return std::isfinite(f) ? shortest_float_text(f) : value.dump();
    }
    case json::value_t::array: {
      std::string out = "[";
      for (const json& item : value) {
        // A size above 1 means an item already follows the opening bracket, so a comma is due.
        if (out.size() > 1) out += ',';
        out += dump_line(item);
      }
      return out + "]";
    }
    case json::value_t::object: {
      std::string out = "{";
      for (const auto& [key, item] : value.items()) {
        if (out.size() > 1) out += ',';
        // Dumping the key as a JSON string quotes and escapes it. The `replace` handler
        // substitutes invalid UTF-8, where the default one would throw.
        out += json(key).dump(-1, ' ', false, json::error_handler_t::replace) + ":" + dump_line(item);
      }
      return out + "}";
    }
    default: return value.dump(-1, ' ', false, json::error_handler_t::replace);
  }
}

// The switch must read the member as the same type that assign_field wrote for that kind.
json field_json(Component& c, const FieldInfo& f, const std::vector<std::unique_ptr<Object>>& objects) {
  switch (f.kind) {
    case FieldKind::Int: return member<std::int32_t>(c, f);
    case FieldKind::Float: return float_json(member<float>(c, f));
    case FieldKind::Bool: return member<bool>(c, f);
    case FieldKind::Text: return member<std::string>(c, f);
    case FieldKind::Vector: {
      const Vec3 v = member<Vec3>(c, f);
      return json::array({float_json(v.x), float_json(v.y), float_json(v.z)});
    }
    case FieldKind::Object: {
      Object* o = member<Ref<Object>>(c, f).get();
      return name_or_null(o);
    }
    case FieldKind::Label: {
      TextLabel* l = member<Ref<TextLabel>>(c, f).get();
      // Null stands for two cases: an empty field, and a label that none of `objects` carries.
      return l == nullptr ? json(nullptr) : name_or_null(owner_of(l, f.kind, objects));
    }
    case FieldKind::BodyRef: {
      Body* b = member<Ref<Body>>(c, f).get();
      return b == nullptr ? json(nullptr) : name_or_null(owner_of(b, f.kind, objects));
    }
    case FieldKind::FontName: {
      const std::string& name = member<Font>(c, f).name;
      return name.empty() ? json(nullptr) : json(name);
    }
    case FieldKind::LabelList: {
      json out = json::array();
      // Names come out in the order of the list, not of the scene, and a label without an owner in
      // `objects` adds no entry.
      for (const TextLabel* l : member<std::vector<TextLabel*>>(c, f)) {
        for (const auto& o : objects) {
          if (o->text_label() == l) out.push_back(o->label_name());
        }
      }
      return out;
    }
  }
  return nullptr;
}

}  // namespace boingy
