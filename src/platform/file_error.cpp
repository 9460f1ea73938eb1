/*
 * Joins a file's problems into the one message the exception carries.
 */
#include "platform/file_error.h"

namespace boingy {

namespace {
std::string describe(const std::string& file, const std::vector<Problem>& problems) {
  std::string out;
  for (const Problem& p : problems) {
    if (!out.empty()) out += '\n';
    out += file + ": " + p.place + ": " + p.reason;
  }
  return out;
}
}  // namespace

// The base is initialised first, so describe reads both arguments before they are moved.
FileError::FileError(std::string file, std::vector<Problem> problems)
    : std::runtime_error(describe(file, problems)), file_(std::move(file)), problems_(std::move(problems)) {}

}  // namespace boingy
