// How the Dolphin plugin tells the background from a selection. KIO
// hands a plugin the viewed folder on the background exactly as if it
// had been selected, but it passes Dolphin's main window as the parent
// widget, and that window answers isUrlOpen(url): true for a folder one
// of its views shows. Other programs that show KIO's menus have no such
// window, so nothing can be asked there.
#pragma once

#include <KFileItem>

#include "Offer.h"

class QWidget;

// What the first widget from `parent` up that has isUrlOpen(QString)
// says of `uri`; QD_VIEW_UNKNOWN when none has it (or `parent` is null).
qd_view_answer AskWindow(QWidget* parent, const char* uri);

// Whether Quelldrop's entry belongs in the menu for `items`, the
// window asked through AskWindow.
bool OfferFor(const KFileItemList& items, QWidget* parent);
