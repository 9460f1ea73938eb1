#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

#include "engine/field_values.h"

namespace boingy {
namespace {

// The web toolchain prints floats through the "%.Ng" stand-in: what it prints must read back to the
// same float and be no longer than what to_chars prints here.
TEST(FloatText, TheStandInReadsBackAndIsAsShortAsToChars) {
  const float cases[] = {0.0f,
                         -0.0f,
                         -22.2f,
                         0.1f,
                         1.0f / 3,
                         16777216.0f,
                         16777217.0f,
                         1e20f,
                         1.5e-7f,
                         100000000.0f,
                         123456.0f,
                         1001.9f,
                         -1.213f,
                         std::numeric_limits<float>::max(),
                         std::numeric_limits<float>::min(),
                         std::numeric_limits<float>::denorm_min()};
  for (const float value : cases) {
    const std::string ours = shortest_float_text_by_precision(value);
    const std::string reference = shortest_float_text(value);
    EXPECT_EQ(std::strtof(ours.c_str(), nullptr), value) << ours;
    EXPECT_EQ(std::signbit(std::strtof(ours.c_str(), nullptr)), std::signbit(value)) << ours;
    EXPECT_LE(ours.size(), reference.size()) << ours << " against " << reference;
  }
  EXPECT_EQ(shortest_float_text_by_precision(-22.2f), "-22.2");
  EXPECT_EQ(shortest_float_text_by_precision(1001.9f), "1001.9");
}

}  // namespace
}  // namespace boingy
