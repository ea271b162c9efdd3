// The name the program goes by in what the kits say for it: the start of
// their lines on standard error ("NAME: ...") and the class of its
// windows. A host that runs under another name than its file's (a
// command built on it) sets it once; until then it is the name the C
// library keeps for the process.
//
// Threading: any thread; the name set last wins.
#pragma once

#include <string>

namespace BPrivate {

void SetProgramName(const std::string& name);

// Never empty: "be" when no name is known at all.
std::string ProgramName();

}  // namespace BPrivate
