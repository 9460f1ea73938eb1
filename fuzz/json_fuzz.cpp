// The quick JSON reader against the general one on any bytes: whatever the quick reader reads, the
// general reader must read too, to the same values of the same kinds, every double to the bit.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/json_file.h"

namespace {

using nlohmann::json;

bool same(const json& a, const json& b) {
  if (a.type() != b.type()) return false;
  switch (a.type()) {
    case json::value_t::object: {
      if (a.size() != b.size()) return false;
      for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j) {
        if (i.key() != j.key() || !same(*i, *j)) return false;
      }
      return true;
    }
    case json::value_t::array: {
      if (a.size() != b.size()) return false;
      for (std::size_t i = 0; i < a.size(); ++i) {
        if (!same(a[i], b[i])) return false;
      }
      return true;
    }
    case json::value_t::number_float: {
      const double x = a.get<double>(), y = b.get<double>();
      return std::memcmp(&x, &y, sizeof x) == 0;
    }
    default: return a == b;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  json quick;
  if (!boingy::read_json_quickly(text, quick)) return 0;
  json general;
  try {
    general = json::parse(text);
  } catch (const json::exception&) {
    std::abort();  // the quick reader took a text the general one refuses
  }
  if (!same(quick, general)) std::abort();
  return 0;
}
