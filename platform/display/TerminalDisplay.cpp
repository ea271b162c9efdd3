/*
 * Answers with null and, where `error` is given, a reason.
 */
#include "display/Displays.h"

namespace BPrivate {

std::unique_ptr<Display> OpenTerminalDisplay(std::string* error) {
  if (error != nullptr) *error = "not built yet";
  return nullptr;
}

}  // namespace BPrivate
