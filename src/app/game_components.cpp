#include "app/game_components.h"

namespace boingy {

void register_game_components(Registry& registry) {
  (void)registry;
}

}  // namespace boingy
