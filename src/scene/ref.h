#pragma once

#include <string>

#include "scene/wiring_error.h"

namespace boingy {

// An object field of a component: a scene object, a text label or a body that the scene's author
// fills. Reaching through an empty one throws WiringError naming the field, which ends the
// operation at that step.
template <class T>
class Ref {
 public:
  T* get() const { return target_; }
  explicit operator bool() const { return target_ != nullptr; }
  T& operator*() const { return need(); }
  T* operator->() const { return &need(); }

  // Set by the engine when it builds the component from its type's field table.
  void bind(T* target) { target_ = target; }
  void set_field_name(const char* name) { field_name_ = name; }
  const char* field_name() const { return field_name_; }

 private:
  T& need() const {
    if (target_ == nullptr) throw WiringError(std::string("the field \"") + field_name_ + "\" is empty");
    return *target_;
  }

  T* target_ = nullptr;
  const char* field_name_ = "?";
};

}  // namespace boingy
