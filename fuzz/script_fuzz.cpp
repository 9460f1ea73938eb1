// read_script on any bytes: it may refuse the file with a FileError, and must never do anything else.
#include <cstddef>
#include <cstdint>

#include "engine/script.h"
#include "fuzz_file.h"
#include "platform/file_error.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto& scratch = boingy_fuzz::Scratch::get();
  const auto path = scratch.write("script.json", data, size);
  try {
    const auto steps = boingy::read_script(path);
  } catch (const boingy::FileError&) {
  }
  scratch.clear();
  return 0;
}
