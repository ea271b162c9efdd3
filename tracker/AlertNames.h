// The selected names as they read inside an alert. The add-on puts a
// leaf name into its question as it is, and a display cannot tell the
// name from the words around it: a newline in a name would break the
// question into lines of the name's choosing, other controls and bidi
// marks would reorder or hide it. Wherever such a name occurs in an
// alert's words, it is shown in the one-line escaped form standard error
// uses (support/SafeText.h's Printable), so it reads as one name. Names
// that show as themselves are left alone; the refs keep the real names.
// Each name the filter puts in an alert is set apart with a first-strong
// isolate (U+2068 ... U+2069), so that a right-to-left name in an English
// question reads as it does alone in the progress window, and the words
// after it are not pulled into its direction.
#pragma once

#include <string>
#include <vector>

class Selection;

// Whether `name` holds a code point that is harmful on a screen, a byte
// that is not UTF-8, or a backslash (which the escaped form escapes too,
// so that no name reads as another's escaped form).
bool NeedsEscapes(const std::string& name);

// `name` between a first-strong isolate and its closing mark.
std::string Isolated(const std::string& name);

// `text` with every occurrence of each of `names` replaced by its escaped
// form Isolated, read left to right, the longest name first where two begin at the
// same place; the replacements are not searched again.
std::string EscapeNames(const std::string& text,
                        std::vector<std::string> names);

// Installs, for the rest of the process, an alert filter that escapes
// the selection's leaf names that need it, and shows the add-on's
// question for one entry in the person's language with the entry's name
// in it (AddOnTexts.h).
void ShowSelectedNamesInAlerts(const Selection& selection);
