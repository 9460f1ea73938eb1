#pragma once

// The scene objects the course's zones address by name, and the keeper's save message.
namespace boingy::addressee {

inline constexpr const char* kHero = "Boingy";
inline constexpr const char* kKeeper = "MainCamera";
// The bonus zone's own addressee; the scene forwards its "Bonus" to the keeper.
inline constexpr const char* kBonusReceiver = "Camera";
inline constexpr const char* kSave = "SavePlayer";

}  // namespace boingy::addressee
