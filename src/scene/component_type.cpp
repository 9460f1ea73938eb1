/*
 * Holds the run-time side of component types: the field and operation tables that are filled at
 * registration, then read by name when components are built, bound or called. Lookups by name
 * return null for an unknown name, so the caller decides whether that is an error.
 */
#include "scene/component_type.h"

#include <algorithm>
#include <stdexcept>

namespace boingy {

const char* kind_name(FieldKind kind) {
  switch (kind) {
    case FieldKind::Int: return "a 32-bit integer";
    case FieldKind::Float: return "a number";
    case FieldKind::Bool: return "a bool";
    case FieldKind::Text: return "a string";
    case FieldKind::Vector: return "a vector [x, y, z]";
    case FieldKind::Object: return "a reference to a scene object or null";
    case FieldKind::Label: return "a reference to an object with a text label or null";
    case FieldKind::BodyRef: return "a reference to an object with a body or null";
    case FieldKind::FontName: return "a font name (string)";
    case FieldKind::LabelList: return "a list of text labels";
  }
  return "?";
}

// Each reference field gets a pointer into its FieldInfo's name, not a copy. The type must
// therefore outlive its components, and no field may be added once a component exists, since
// growing the vector can move the strings.
std::unique_ptr<Component> ComponentType::create() const {
  auto component = create_();
  for (const FieldInfo& f : fields_) {
    void* at = f.address(*component);
    switch (f.kind) {
      case FieldKind::Object: static_cast<Ref<Object>*>(at)->set_field_name(f.name.c_str()); break;
      case FieldKind::Label: static_cast<Ref<TextLabel>*>(at)->set_field_name(f.name.c_str()); break;
      case FieldKind::BodyRef: static_cast<Ref<Body>*>(at)->set_field_name(f.name.c_str()); break;
      default: break;
    }
  }
  return component;
}

// The pointer returned is good only until the next add_field, which may reallocate the vector.
const FieldInfo* ComponentType::field(std::string_view name) const {
  auto it = std::find_if(fields_.begin(), fields_.end(), [&](const FieldInfo& f) { return f.name == name; });
  return it == fields_.end() ? nullptr : &*it;
}

void ComponentType::add_field(FieldInfo info) {
  if (field(info.name) != nullptr) {
    throw std::logic_error("the component type " + name_ + " registers the field \"" + info.name + "\" twice");
  }
  fields_.push_back(std::move(info));
}

void ComponentType::add_operation(Operation op) {
  // Copied before `op` is moved into the map as the value. Unlike a repeated field, a repeated
  // operation name replaces the earlier entry.
  std::string key = op.name;
  operations_.insert_or_assign(std::move(key), std::move(op));
}

const Operation* ComponentType::operation(std::string_view name) const {
  auto it = operations_.find(name);
  return it == operations_.end() ? nullptr : &it->second;
}

const ComponentType* Registry::find(std::string_view name) const {
  auto it = types_.find(name);
  return it == types_.end() ? nullptr : it->second.get();
}

std::vector<std::string> Registry::names() const {
  std::vector<std::string> out;
  for (const auto& [name, type] : types_) out.push_back(name);
  // Sorted so that the result does not depend on the map's own order.
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace boingy
