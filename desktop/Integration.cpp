/*
 * Turns the user's environment into the places and the command that the file managers' hooks need,
 * then applies the hooks. A caller fills an IntegrationPlaces with ForUser, gets the command from
 * FindToolCommand and passes both to Integrate, which returns one result per file manager. The two
 * lookups only read the environment and the file system; changes to the user's files start in
 * Integrate.
 */
#include "Integration.h"
#include "support/Translation.h"

#include "NautilusScript.h"
#include "ThunarActions.h"

#include <unistd.h>

#include <climits>
#include <cstdlib>

namespace {

// An XDG variable's folder: its value when absolute (a relative one is
// invalid and ignored), else HOME with `fallback`.
std::string XdgFolder(const char* variable, const char* fallback) {
  const char* value = std::getenv(variable);
  if (value != nullptr && value[0] == '/') return value;
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') return std::string(home) + "/" + fallback;
  // Empty means that no absolute folder was found, which ForUser turns into its error.
  return std::string();
}

bool Runnable(const std::string& path) { return access(path.c_str(), X_OK) == 0; }

}  // namespace

bool IntegrationPlaces::ForUser(IntegrationPlaces* places, std::string* error) {
  std::string data = XdgFolder("XDG_DATA_HOME", ".local/share");
  std::string config = XdgFolder("XDG_CONFIG_HOME", ".config");
  if (data.empty() || config.empty()) {
    *error = _("neither XDG_DATA_HOME and XDG_CONFIG_HOME nor HOME is set to "
               "an absolute folder");
    return false;
  }
  places->nautilusScripts = data + "/nautilus/scripts";
  places->thunarActions = config + "/Thunar/uca.xml";
  places->thunarDefaults.clear();
  const char* dirs = std::getenv("XDG_CONFIG_DIRS");
  std::string list = dirs != nullptr && dirs[0] != '\0' ? dirs : "/etc/xdg";
  // For "/a:/b", of length 5, the passes start at 0 and 3, and the next start, 6, ends the loop.
  for (size_t start = 0; start <= list.size();) {
    size_t colon = list.find(':', start);
    if (colon == std::string::npos) colon = list.size();
    std::string dir = list.substr(start, colon - start);
    if (!dir.empty() && dir[0] == '/')
      places->thunarDefaults.push_back(dir + "/Thunar/uca.xml");
    start = colon + 1;
  }
  return true;
}

bool FindToolCommand(const std::string& name, std::string* command,
                     std::string* error) {
  char self[PATH_MAX];
  // readlink adds no terminator, so the string below is built from the returned length.
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n > 0) {
    std::string beside(self, static_cast<size_t>(n));
    // Keeps everything up to the last slash: "/opt/bin/host" becomes "/opt/bin/" before the name
    // is added.
    beside = beside.substr(0, beside.rfind('/') + 1) + name;
    if (Runnable(beside)) {
      *command = beside;
      return true;
    }
  }
  const char* path = std::getenv("PATH");
  std::string list = path != nullptr ? path : "";
  for (size_t start = 0; start <= list.size();) {
    size_t colon = list.find(':', start);
    if (colon == std::string::npos) colon = list.size();
    std::string dir = list.substr(start, colon - start);
    // Advanced before the `continue` below; otherwise a skipped entry would be looked at forever.
    start = colon + 1;
    if (dir.empty() || dir[0] != '/') continue;  // never the current folder
    // The name on PATH, not its target: a wrapper finds its tree
    // through its own link.
    if (Runnable(dir + "/" + name)) {
      *command = dir + "/" + name;
      return true;
    }
  }
  *error = BPrivate::Formatted(
      _("no %s beside this program or on PATH to run from the file managers; "
        "install it, or put it on PATH"),
      name);
  return false;
}

std::vector<IntegrationStep> Integrate(const IntegrationPlaces& places,
                                       const std::string& command,
                                       bool remove) {
  // The braces evaluate in order, and Thunar's step runs even when Nautilus's failed, so each
  // result carries its own `ok`.
  std::vector<IntegrationStep> steps = {
      IntegrateNautilus(places.nautilusScripts, command, remove),
      IntegrateThunar(places.thunarActions, places.thunarDefaults, command,
                      remove)};
  steps[0].line = "Nautilus: " + steps[0].line;
  steps[1].line = "Thunar: " + steps[1].line;
  return steps;
}
