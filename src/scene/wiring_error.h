#pragma once

#include <stdexcept>
#include <string>

namespace boingy {

// The scene's wiring cannot carry a step out: an empty object field, a message to a name that no
// shown object bears, an object without the text label a step needs. Thrown by the field accessors
// and by send; the engine catches it at every entry point, reports it to its log with the
// component, object and operation, and the operation ends at that step with its earlier steps done.
class WiringError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace boingy
