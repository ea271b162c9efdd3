// A host's filter over the words of every alert, for what only the host
// knows about the text inside them (the selected names it escapes, say).
#pragma once

#include <functional>
#include <string>

namespace BPrivate {

// Installs `filter` (empty: none) for the whole process. Every alert's
// title and text, each on its own, pass through it before any display
// sees them, and what it returns is shown in their place; the buttons
// are left alone. Called on the thread that runs the alert; a filter
// installed while an alert runs applies from the next one. Returns the
// one it replaces, as every hook of the layer does.
using AlertTextFilter = std::function<std::string(const std::string&)>;
AlertTextFilter SetAlertTextFilter(AlertTextFilter filter);

}  // namespace BPrivate
