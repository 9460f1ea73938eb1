#include "menus/components.h"

namespace boingy {

void register_menus_components(Registry& registry) { (void)registry; }

}  // namespace boingy
