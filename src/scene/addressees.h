#pragma once

// The scene-object names the game's components address by name, fixed by the game: every scene
// gives these names to the objects that carry their receivers.
namespace boingy::addressee {

// The hero: his controller and his checkpoint.
inline constexpr const char* kHero = "Boingy";
// The progress keeper, which handles every message sent to it.
inline constexpr const char* kKeeper = "MainCamera";
// The bonus zone's own addressee; the scene forwards its "Bonus" to the keeper.
inline constexpr const char* kBonusReceiver = "Camera";
// The keeper's full save, which zones and purchases send after a change.
inline constexpr const char* kSave = "SavePlayer";

}  // namespace boingy::addressee
