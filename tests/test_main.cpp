// The main of every test executable: GoogleTest's, except that a run whose filter selects no test
// fails. ctest runs each test by the name it listed when the executable was built; a name that no
// longer exists (a table case renamed since) would otherwise select nothing and pass.
#include <iostream>

#include <gtest/gtest.h>

#if defined(BOINGY_RASTER_WORKER)
#include "frontend/sprites/rasterizer.h"
#endif

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
#if defined(BOINGY_RASTER_WORKER)
  // The sprites' raster workers are the game's executable run again, not this test's.
  boingy::frontend::set_raster_worker_program(BOINGY_RASTER_WORKER);
#endif
  const int result = RUN_ALL_TESTS();
  if (result == 0 && !GTEST_FLAG_GET(list_tests) && testing::UnitTest::GetInstance()->test_to_run_count() == 0) {
    std::cerr << "no test matches \"" << GTEST_FLAG_GET(filter)
              << "\": it was renamed or removed since the tests were listed; build again to list them anew\n";
    return 1;
  }
  return result;
}
