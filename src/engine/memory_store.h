#pragma once

#include <map>
#include <string>

#include "scene/store.h"

namespace boingy {

// A store that lives in memory only: for validating a scene and for benchmarks.
class MemoryStore final : public Store {
 public:
  std::int32_t get_int(std::string_view key, std::int32_t fallback) const override {
    auto it = values_.find(key);
    return it == values_.end() ? fallback : it->second;
  }
  void set_int(std::string_view key, std::int32_t value) override { values_.insert_or_assign(std::string(key), value); }

 private:
  std::map<std::string, std::int32_t, std::less<>> values_;
};

}  // namespace boingy
