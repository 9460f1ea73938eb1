/*
 * Binds ProgressKeeper to the registry name "CurrencySystem", which differs from its C++ name.
 */
#include "keeper/components.h"

#include "keeper/progress_keeper.h"

namespace boingy {

void register_keeper_components(Registry& registry) {
  registry.add<ProgressKeeper>("CurrencySystem");
}

}  // namespace boingy
