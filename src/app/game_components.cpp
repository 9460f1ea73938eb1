#include "app/game_components.h"

#include "progress/currency_system.h"

namespace boingy {

void register_game_components(Registry& registry) {
  registry.add<CurrencySystem>("CurrencySystem");
}

}  // namespace boingy
