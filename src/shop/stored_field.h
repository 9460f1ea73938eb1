#pragma once

#include <cstdint>

#include "progress/record/record.h"
#include "progress/record/saved_keys.h"

namespace boingy {

// A counter and the preference key it is stored under.
struct StoredField {
  const char* key;
  std::int32_t Record::*field;
};

// The key table is the one place that pairs fields with keys ("GrumpyYelloe", "silverBoingy",
// ...); shop tables name the field and take its key from there. A field without a key does not
// compile.
constexpr StoredField stored(std::int32_t Record::*field) {
  for (const SavedKey& row : kSavedKeys) {
    if (row.field == field) return {row.key, field};
  }
  throw "the field has no row in the key table";
}

}  // namespace boingy
