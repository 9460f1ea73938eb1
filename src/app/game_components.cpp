/*
 * Gathers the components of the keeper, runner, course and menus modules into one registry, so
 * callers need a single call.
 */
#include "app/game_components.h"

#include "course/components.h"
#include "keeper/components.h"
#include "menus/components.h"
#include "runner/components.h"

namespace boingy {

void register_game_components(Registry& registry) {
  register_keeper_components(registry);
  register_runner_components(registry);
  register_course_components(registry);
  register_menus_components(registry);
}

}  // namespace boingy
