// The browser opener of the web build: the page opens the address in a new tab itself.
#include "platform/browser.h"

#include <optional>
#include <string>

#include <emscripten.h>

#include "platform/quoted.h"

namespace boingy {

namespace {

// An address is ASCII: in a message it is cut here and anything else in it escaped.
constexpr std::size_t max_quoted_length = 200;

// No opener and no referrer: the page opened gets no handle on the game's page. (EM_JS ends in the
// brace of its own extern "C" block: no semicolon after it.)
// The JavaScript of EM_JS is left as it is written: clang-format would break it.
// clang-format off
EM_JS(void, open_in_new_tab, (const char* address), {
  window.open(UTF8ToString(address), "_blank", "noopener,noreferrer");
})
// clang-format on

}  // namespace

void SystemBrowser::open(std::string_view address) {
  if (const std::optional<std::string> why = web_address_refusal(address)) {
    if (report_) report_("browser: refused to open " + in_quotes(address, max_quoted_length, true) + ": " + *why);
    return;
  }
  open_in_new_tab(std::string(address).c_str());
}

}  // namespace boingy
