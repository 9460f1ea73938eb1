#include "keeper/components.h"

#include "keeper/currency_system.h"

namespace boingy {

void register_keeper_components(Registry& registry) {
  registry.add<CurrencySystem>("CurrencySystem");
}

}  // namespace boingy
