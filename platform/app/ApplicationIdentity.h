// The running application's signature, as its BApplication was made
// with, for displays that name their windows after it. Empty until one
// is made.
//
// Threading: any thread.
#pragma once

#include <string>
#include <string_view>

namespace BPrivate {

void SetApplicationSignature(std::string_view signature);
std::string ApplicationSignature();

}  // namespace BPrivate
