#pragma once

#include <array>
#include <cstddef>
#include <span>

#include "scene/component.h"
#include "scene/component_type.h"
#include "scene/ref.h"

namespace boingy {

struct CheckpointStep;

// The hero's checkpoint on "Boingy": each operation is the handler of the message of its name and
// puts him back at a course's start point, then shows and hides the screens of the run's end.
// Velocity is left alone on purpose, so a falling hero keeps falling after the move.
class Teleporting final : public Component {
 public:
  static void describe(Describe<Teleporting>& d);

  Ref<Object> Block;  // start blocks of the normal course
  Ref<Object> Block2;
  Ref<Object> Block3;  // start block of the castle course
  Ref<Object> pause;
  Ref<Object> Collected;  // the result screen
  Ref<Object> OkkButton;
  std::array<Ref<Object>, 9> FinishedFloor;  // FinishedFloor1 … FinishedFloor9, shared by both courses

 private:
  // Moves the hero to `start` first, so he is moved even when a later step finds an empty field.
  // `floor` (1 to 9, or 0 for none) names the banner that a floor row's banner step shows.
  void put_back(Vec3 start, std::span<const CheckpointStep> steps, std::size_t floor);
};

}  // namespace boingy
