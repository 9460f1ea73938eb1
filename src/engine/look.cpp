#include "engine/look.h"

namespace boingy {

// The front end fills these in with the keys it draws from; until then nothing is accepted.
std::optional<Look> read_look(const nlohmann::json&, const std::string& place, const std::filesystem::path&,
                              std::vector<Problem>& problems) {
  problems.push_back({place, "this build does not draw; \"look\" is not supported yet"});
  return std::nullopt;
}

View read_view(const nlohmann::json&, const std::string& place, std::vector<Problem>& problems) {
  problems.push_back({place, "this build does not draw; \"view\" is not supported yet"});
  return {};
}

std::vector<SoundCue> read_sounds(const nlohmann::json&, const std::string& place, std::vector<Problem>& problems) {
  problems.push_back({place, "this build has no sound; \"sounds\" is not supported yet"});
  return {};
}

}  // namespace boingy
