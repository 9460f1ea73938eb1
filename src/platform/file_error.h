#pragma once

#include <stdexcept>
#include <string>
#include <vector>

namespace boingy {

// One problem found in a file a person wrote: where in the file (a JSON path such as
// "objects[2].components[0].fields.Shop", a script step such as "step 3", a TOML key, or
// "line 4, column 7") and why.
struct Problem {
  std::string place;
  std::string reason;
};

// A scene, script or settings file that is not valid. what() holds one line per problem:
// "FILE: PLACE: REASON".
class FileError : public std::runtime_error {
 public:
  FileError(std::string file, std::vector<Problem> problems);
  FileError(std::string file, std::string place, std::string reason)
      : FileError(std::move(file), std::vector<Problem>{{std::move(place), std::move(reason)}}) {}

  const std::string& file() const { return file_; }
  const std::vector<Problem>& problems() const { return problems_; }

 private:
  std::string file_;
  std::vector<Problem> problems_;
};

}  // namespace boingy
