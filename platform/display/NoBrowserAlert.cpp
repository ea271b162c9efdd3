// The note for a web browser that could not be started (app/Launcher.h):
// an alert that says so and names the address, so that a person who
// pressed a button that opens a page learns why nothing opened and how
// to open it by hand. Installed for the process as the library loads:
// the app kit, which starts the browser, cannot reach an alert itself.
#include "app/Launcher.h"
#include "support/SafeText.h"
#include "support/Translation.h"

#include <Alert.h>

#include <string>

namespace BPrivate {
namespace {

void ShowNoBrowser(const char* address) {
  const std::string text = Formatted(
      _("No web browser could be started.\n\nTo open the page, copy this "
        "address into a web browser:\n%s"),
      Printable(address));
  (new BAlert(_("Web browser"), text.c_str(), _("OK"), nullptr, nullptr,
              B_WIDTH_AS_USUAL, B_WARNING_ALERT))
      ->Go();
}

const bool kInstalled = [] {
  SetBrowserFailureNote(ShowNoBrowser);
  return true;
}();

}  // namespace
}  // namespace BPrivate
