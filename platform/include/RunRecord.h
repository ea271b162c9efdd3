// What the kits remember of this process's work, for a host that hands
// work to code that reports nothing (an add-on) and must still tell its
// user how it went. An extension of this layer: the kits it stands in for
// have no such calls.
#pragma once

#include <SupportDefs.h>

class BEntry;

// Alerts that went to a display nobody can answer on (no screen and no
// terminal): each was written on standard error and got no button.
int32 count_unanswered_alerts();

// BEntry::Remove calls made so far, failed ones included.
int64 count_removals_tried();

// Why `entry`, still there, was not removed: the errno of the first
// failure that kept it. For a folder that could not be removed because
// something stayed inside, that is the first failure beneath it that
// kept something: an entry that could not be removed, a folder that could
// not be opened or read. 0 when no failure is known for the entry.
int removal_failure_errno(const BEntry& entry);
