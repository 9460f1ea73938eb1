/*
 * Registers the runner's components under their type names, with one class serving both artefact
 * kinds.
 */
#include "runner/components.h"

#include <array>
#include <memory>

#include "runner/artefact_pickup.h"
#include "runner/camera_follow.h"
#include "runner/hero_controller.h"

namespace boingy {

namespace {

struct ArtefactKind {
  const char* type;
  const char* count_message;
};

constexpr std::array<ArtefactKind, 2> kArtefacts{{
    {"JumpingArtefact", "getArtefact"},
    {"SpeedArtefact", "getArtefact1"},
}};

}  // namespace

void register_runner_components(Registry& registry) {
  registry.add<HeroController>("BoingeyControlls");
  registry.add<CameraFollow>("CameraControll");
  for (const ArtefactKind& kind : kArtefacts) {
    // The factory captures the pointer by value; it points to a string literal, so the message
    // outlives every pickup, as the constructor of ArtefactPickup requires.
    registry.add<ArtefactPickup>(kind.type, [message = kind.count_message] { return std::make_unique<ArtefactPickup>(message); });
  }
}

}  // namespace boingy
