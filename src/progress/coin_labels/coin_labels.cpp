/*
 * Turns the record's play counter and balance into decimal text on the two labels the scene binds.
 */
#include "progress/coin_labels/coin_labels.h"

#include <string>

namespace boingy {

void CoinLabels::describe(Describe<CoinLabels>& d) {
  BOINGY_FIELD(d, Pop);
  BOINGY_FIELD(d, AllC);
}

void CoinLabels::show(const Record& record) {
  Pop->text = std::to_string(record.thisSesion);
  AllC->text = std::to_string(record.coins);
}

}  // namespace boingy
