#pragma once

// BOINGY_LEAK_CHECKED: built with AddressSanitizer, whose LeakSanitizer reports at exit. GCC says
// so with a macro, clang through __has_feature.
#if defined(__SANITIZE_ADDRESS__)
#define BOINGY_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define BOINGY_LEAK_CHECKED 1
#endif
#endif
