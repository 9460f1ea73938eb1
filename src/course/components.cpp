#include "course/components.h"

namespace boingy {

void register_course_components(Registry& registry) { (void)registry; }

}  // namespace boingy
