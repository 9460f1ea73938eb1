#pragma once

#include "scene/services.h"

namespace boingy {

// URL: opens the social-network page of the settings in the system's browser, http and https
// addresses only.
void open_social_page(Services& services);

}  // namespace boingy
