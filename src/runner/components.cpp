#include "runner/components.h"

namespace boingy {

void register_runner_components(Registry& registry) { (void)registry; }

}  // namespace boingy
