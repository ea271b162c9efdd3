/*
 * Keeps one marked shell script in step with the command it should run. It reads whatever file has
 * the script's name, gives up unless the marker is in it, and only then removes it, leaves it or
 * replaces it.
 */
#include "NautilusScript.h"

#include "ShellQuote.h"
#include "UserFile.h"

const char kNautilusScriptName[] = "Remove Now (Quelldrop)";

namespace {

// This exact text, newline included, is how an existing script is recognised; after any change to
// it, scripts written before would count as someone else's and be left alone.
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
    return {false, error + "; left as it is"};
  bool ours = present && old.find(kMarker) != std::string::npos;
  if (present && !ours)
    return {false, script.path + ": not one of ours; left as it is"};

  if (remove) {
    if (!present) return {true, script.path + ": not there"};
    if (!script.Remove(&error)) return {false, error};
    return {true, script.path + ": removed"};
  }
  std::string text = ScriptText(command);
  if (present && old == text) return {true, script.path + ": already there"};
  if (!script.Replace(text, 0755, &error)) return {false, error};
  return {true, script.path + (present ? ": updated" : ": added")};
}
