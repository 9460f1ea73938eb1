#pragma once

#include "scene/component_type.h"

namespace boingy {

// Registers the component classes of this folder under their class names.
void register_keeper_components(Registry& registry);

}  // namespace boingy
