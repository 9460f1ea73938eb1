#pragma once

// The scene-object names the game fixes, in one place: its components send messages to them.
// Every scene gives these names to the objects that carry their receivers. They are the game's
// alone: the engine and the front end find nothing by them (a scene's view names the camera and
// the hero the front end needs).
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
