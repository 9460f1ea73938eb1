#pragma once

#include "scene/component_type.h"

namespace boingy {

// Registers every component class of the game under its class name.
void register_game_components(Registry& registry);

}  // namespace boingy
