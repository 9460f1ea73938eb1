/*
 * Leaves the registry as it came: no component is registered here.
 */
#include "shop/components.h"

namespace boingy {

void register_shop_components(Registry& registry) { (void)registry; }

}  // namespace boingy
