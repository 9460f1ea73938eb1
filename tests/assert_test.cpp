// BOINGY_ASSERT: on in the sanitizer build the tests run in, where a broken invariant names its
// place and condition and aborts; off elsewhere, where the condition is never run.
#include <gtest/gtest.h>

#include "scene/assert.h"

namespace {

TEST(Assert, IsOnInTheSanitizerBuild) {
  if (BOINGY_SANITIZED) {
    EXPECT_TRUE(boingy::kAssertsOn);
  }
}

#ifdef BOINGY_ASSERTS
TEST(AssertDeathTest, ABrokenInvariantPrintsFileLineAndConditionAndAborts) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const int rows = 3;
  int index = 2;
  BOINGY_ASSERT(index < rows);
  index = 5;
  EXPECT_DEATH(BOINGY_ASSERT(index < rows), "assert_test\\.cpp:[0-9]+: invariant broken: index < rows");
}
#else
TEST(Assert, OffRunsNothing) {
  int calls = 0;
  BOINGY_ASSERT(++calls < 0);
  EXPECT_EQ(calls, 0);
}
#endif

}  // namespace
