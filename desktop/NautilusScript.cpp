/*
 * Generates the script and brings the file in the scripts folder into the asked state.
 * IntegrateNautilus settles whether an existing file is ours before it looks at `remove`, so an
 * unreadable or foreign one ends as a failed step on either path. When adding, the old text is
 * compared with the new, and an equal file is not written again.
 */
#include "NautilusScript.h"
#include "support/Translation.h"

#include "ShellQuote.h"
#include "UserFile.h"

const char kNautilusScriptName[] = "Remove Now (Quelldrop)";

namespace {

// Scripts already installed are recognised by this exact text; after a change to it they would
// count as foreign.
constexpr char kMarker[] =
    "# Remove Now (Quelldrop): added by `quelldrop --integrate`; "
    "`quelldrop --integrate --remove` takes it out.\n";

std::string ScriptText(const std::string& command) {
  return std::string("#!/bin/sh\n") + kMarker +
         "exec " + ShellQuote(command) + " -- \"$@\"\n";
}

}  // namespace

IntegrationStep IntegrateNautilus(const std::string& folder,
                                  const std::string& command, bool remove) {
  UserFile script{folder + "/" + kNautilusScriptName};
  IntegrationStep step;
  std::string old, error;
  bool present = script.Exists();
  if (present && !script.Read(&old, &error))
    return {false, BPrivate::Formatted(_("%s; left as it is"), error)};
  bool ours = present && old.find(kMarker) != std::string::npos;
  if (present && !ours)
    return {false, BPrivate::Formatted(_("%s: not one of ours; left as it is"),
                                       script.path)};

  if (remove) {
    if (!present)
      return {true, BPrivate::Formatted(_("%s: not there"), script.path)};
    if (!script.Remove(&error)) return {false, error};
    return {true, BPrivate::Formatted(_("%s: removed"), script.path)};
  }
  std::string text = ScriptText(command);
  if (present && old == text)
    return {true, BPrivate::Formatted(_("%s: already there"), script.path)};
  if (!script.Replace(text, 0755, &error)) return {false, error};
  return {true, BPrivate::Formatted(present ? _("%s: updated") : _("%s: added"),
                                    script.path)};
}
