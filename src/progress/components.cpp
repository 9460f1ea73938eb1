/*
 * Lets the registry create the progress keeper by its scene name.
 */
#include "progress/components.h"

#include "progress/currency_system.h"

namespace boingy {

void register_progress_components(Registry& registry) { registry.add<CurrencySystem>("CurrencySystem"); }

}  // namespace boingy
