# Writes the header that names the version and the commit the game was built from. Run at every
# build (the commit changes without CMake being run again); the header is rewritten only when its
# text changes, so a build on the same commit recompiles nothing. A tree without git (a source
# tarball) says "unknown" for the commit.
#   cmake -DSOURCE_DIR=... -DOUTPUT=... -DVERSION=... -P version.cmake
execute_process(COMMAND git -C "${SOURCE_DIR}" describe --always --dirty --abbrev=12
                OUTPUT_VARIABLE commit OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE failed)
if(failed OR commit STREQUAL "")
  set(commit "unknown")
endif()
file(CONFIGURE OUTPUT "${OUTPUT}" CONTENT "// Made by cmake/version.cmake at build time.
#pragma once
#define BOINGY_VERSION \"${VERSION}\"
#define BOINGY_COMMIT \"${commit}\"
")
