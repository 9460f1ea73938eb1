#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "scene/body.h"
#include "scene/component.h"
#include "scene/ref.h"
#include "scene/string_map.h"
#include "scene/text_label.h"
#include "scene/types.h"

namespace boingy {

// The kinds of value a component field can hold.
enum class FieldKind {
  Int,        // std::int32_t
  Float,      // float
  Bool,       // bool
  Text,       // std::string
  Vector,     // Vec3
  Object,     // Ref<Object>
  Label,      // Ref<TextLabel>
  BodyRef,    // Ref<Body>
  FontName,   // Font
  LabelList,  // std::vector<TextLabel*>, filled by the component itself
};

// Object-like fields are filled with a reference to a scene object.
inline bool holds_reference(FieldKind kind) {
  return kind == FieldKind::Object || kind == FieldKind::Label || kind == FieldKind::BodyRef;
}

const char* kind_name(FieldKind kind);

// Public fields are set by the scene file; private ones can only be read (by the runner's queries).
enum class Access { Public, Private };

struct FieldInfo {
  std::string name;
  FieldKind kind;
  Access access;
  // The member inside a component of this type; cast it by `kind`.
  std::function<void*(Component&)> address;
};

struct Operation {
  std::string name;
  std::function<void(Component&)> call;
};

// A component class as the engine knows it: its name, a factory, its fields in declaration order
// and its operations by name.
class ComponentType {
 public:
  explicit ComponentType(std::string name, std::function<std::unique_ptr<Component>()> create)
      : name_(std::move(name)), create_(std::move(create)) {}

  const std::string& name() const { return name_; }
  // A new component whose reference fields carry their names, so an empty one reports itself.
  std::unique_ptr<Component> create() const;
  const std::vector<FieldInfo>& fields() const { return fields_; }
  const FieldInfo* field(std::string_view name) const;
  const Operation* operation(std::string_view name) const;

  // A name registered twice (two parts with a member of one name) is a fault of the program, not
  // of a scene: throws std::logic_error when the type is built, so it cannot ship.
  void add_field(FieldInfo info);
  void add_operation(Operation op);

  // Whether the class overrides the per-frame and per-step callbacks: the frame loop visits only
  // the components that do, so hundreds of zones cost nothing between their entries.
  bool has_update() const { return has_update_; }
  bool has_fixed_update() const { return has_fixed_update_; }
  void set_callbacks(bool update, bool fixed_update) {
    has_update_ = update;
    has_fixed_update_ = fixed_update;
  }

 private:
  std::string name_;
  std::function<std::unique_ptr<Component>()> create_;
  std::vector<FieldInfo> fields_;
  StringMap<Operation> operations_;
  bool has_update_ = true;
  bool has_fixed_update_ = true;
};

// A member and the field name it is registered under, for a table that registers fields and is
// also walked by the component's own code; BOINGY_MEMBER makes one from the member alone.
template <class C, class M>
struct NamedMember {
  const char* name;
  M C::*member;
};

// Fills a ComponentType from a component class's static `describe(Describe<C>&)`. A field is
// registered under its member's own name, so each name is written once, in its declaration; a
// member therefore keeps the scene's spelling, odd ones included, since scenes bind these names.
//   BOINGY_FIELD(d, coins);                  // the field "coins" of C
//   BOINGY_FIELD(d, Year, Access::Private);  // readable by queries, not set by the scene
//   BOINGY_NUMBERED(d, FinishedFloor);       // a std::array of 9: FinishedFloor1 … FinishedFloor9
//   d.part(&ProgressKeeper::record);         // the part's own describe, its fields as C's
//   d.op("StartGame", &C::StartGame);
// A Describe of a part (a struct inside the component) reaches it through the members from the
// component down, so the part's fields are found, filled and queried as the owner's own.
template <class C>
class Describe {
 public:
  using Described = C;

  explicit Describe(ComponentType& type) requires std::is_base_of_v<Component, C> : type_(type) {}

  template <class M>
  Describe& field(std::string name, M C::*member, Access access = Access::Public) {
    add_field(std::move(name), kind_of<M>(), access,
              [reach = reach_, member](Component& c) -> void* { return &(described(reach, c).*member); });
    return *this;
  }

  // Numbered rows: the array member `rows` as the fields `stem`1 … `stem`N.
  template <class M, std::size_t N>
  Describe& numbered(std::string_view stem, std::array<M, N> C::*rows, Access access = Access::Public) {
    for (std::size_t i = 0; i < N; ++i) {
      add_field(std::string(stem) + std::to_string(i + 1), kind_of<M>(), access,
                [reach = reach_, rows, i](Component& c) -> void* { return &(described(reach, c).*rows)[i]; });
    }
    return *this;
  }

  // Every member of a table made with BOINGY_MEMBER, in its order.
  template <class M, std::size_t N>
  Describe& fields(const std::array<NamedMember<C, M>, N>& table, Access access = Access::Public) {
    for (const NamedMember<C, M>& row : table) field(row.name, row.member, access);
    return *this;
  }

  // The fields and operations that the part `member` registers in its own static describe, as
  // fields and operations of C.
  template <class P>
  Describe& part(P C::*member) {
    Describe<P> inner(type_, [reach = reach_, member](Component& c) -> void* { return &(described(reach, c).*member); });
    P::describe(inner);
    return *this;
  }

  // `fn` is a member function without arguments (&C::StartGame) or a callable taking C&, so a
  // table of like operations can be registered from its rows.
  Describe& op(std::string name, std::function<void(C&)> fn) {
    type_.add_operation(
        Operation{std::move(name), [reach = reach_, fn = std::move(fn)](Component& c) { fn(described(reach, c)); }});
    return *this;
  }

 private:
  template <class>
  friend class Describe;

  // From the component to the described part's address; empty for the component itself.
  using Reach = std::function<void*(Component&)>;

  Describe(ComponentType& type, Reach reach) : type_(type), reach_(std::move(reach)) {}

  static C& described(const Reach& reach, Component& c) {
    if constexpr (std::is_base_of_v<Component, C>) {
      return static_cast<C&>(c);
    } else {
      return *static_cast<C*>(reach(c));
    }
  }

  void add_field(std::string name, FieldKind kind, Access access, std::function<void*(Component&)> address) {
    type_.add_field(FieldInfo{std::move(name), kind, access, std::move(address)});
  }

  template <class M>
  static constexpr FieldKind kind_of() {
    if constexpr (std::is_same_v<M, std::int32_t>) return FieldKind::Int;
    else if constexpr (std::is_same_v<M, float>) return FieldKind::Float;
    else if constexpr (std::is_same_v<M, bool>) return FieldKind::Bool;
    else if constexpr (std::is_same_v<M, std::string>) return FieldKind::Text;
    else if constexpr (std::is_same_v<M, Vec3>) return FieldKind::Vector;
    else if constexpr (std::is_same_v<M, Ref<Object>>) return FieldKind::Object;
    else if constexpr (std::is_same_v<M, Ref<TextLabel>>) return FieldKind::Label;
    else if constexpr (std::is_same_v<M, Ref<Body>>) return FieldKind::BodyRef;
    else if constexpr (std::is_same_v<M, Font>) return FieldKind::FontName;
    else if constexpr (std::is_same_v<M, std::vector<TextLabel*>>) return FieldKind::LabelList;
    else static_assert(sizeof(M) == 0, "a component field must be of one of the FieldKind types");
  }

  ComponentType& type_;
  Reach reach_;
};

// The field names are the members' own: `member` is stringized, so the two cannot differ. The
// optional last argument is the Access.
#define BOINGY_FIELD(d, member, ...) \
  (d).field(#member, &std::remove_reference_t<decltype(d)>::Described::member __VA_OPT__(, ) __VA_ARGS__)
#define BOINGY_NUMBERED(d, member, ...) \
  (d).numbered(#member, &std::remove_reference_t<decltype(d)>::Described::member __VA_OPT__(, ) __VA_ARGS__)
#define BOINGY_MEMBER(Class, member)                      \
  ::boingy::NamedMember<Class, decltype(Class::member)> { \
#member, &Class::member                               \
  }

// Every component type the game registers, by class name.
class Registry {
 public:
  template <class C>
  void add(std::string name) {
    add<C>(std::move(name), [] { return std::make_unique<C>(); });
  }

  // Registers `name` as a type built by `make`: one class can serve several types that differ
  // only in a row of data (the finish zones of the floors, say).
  template <class C>
  void add(std::string name, std::function<std::unique_ptr<C>()> make) {
    auto type =
        std::make_unique<ComponentType>(name, [make = std::move(make)]() -> std::unique_ptr<Component> { return make(); });
    Describe<C> describe(*type);
    C::describe(describe);
    // An override has the type of a member of C; an inherited no-op one of Component.
    type->set_callbacks(!std::is_same_v<decltype(&C::update), void (Component::*)()>,
                        !std::is_same_v<decltype(&C::fixed_update), void (Component::*)()>);
    types_.insert_or_assign(std::move(name), std::move(type));
  }

  const ComponentType* find(std::string_view name) const;
  std::vector<std::string> names() const;

 private:
  StringMap<std::unique_ptr<ComponentType>> types_;
};

}  // namespace boingy
