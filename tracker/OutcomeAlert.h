// OutcomeAlert: a run that did not remove everything it was asked to says
// so in one alert when its display is X11, where nobody reads standard
// error (a run started from a file manager). Standard error gets the same
// lines all the same; on a terminal or with no display it is the only
// place they go.
#pragma once

#include <string>
#include <vector>

enum class Ending {
  kStayed,   // the removal went ahead and something stayed
  kRefused,  // the run was refused before anything was asked
  kStopped,  // the removal stopped part way
};

// The alert's text: a short heading, then `lines`, ten at most and then
// "and N more".
std::string OutcomeAlertText(Ending ending,
                             const std::vector<std::string>& lines);

// Shows that text in one alert titled `title`, with a stop or warning
// icon and an "OK" button, when the process's display is X11, and waits
// for it to be answered; does nothing on any other display.
void ShowOutcomeOnX11(const std::string& title, Ending ending,
                      const std::vector<std::string>& lines);
