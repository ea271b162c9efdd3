// What tells one node from another over time: its device and number,
// and its birth time where the file system keeps one, since a number is
// given again at once to the next node made (ext4 does so), a birth
// time is not.
#pragma once

#include <Entry.h>

#include <sys/types.h>

namespace BPrivate {

// The identity of what `name` names in `folder`, a link standing for
// itself; with an empty name, of `folder` itself. `mode`, when given,
// gets the node's type and mode bits. False, errno set, when it cannot
// be looked at.
bool NodeIdentityAt(int folder, const char* name, PinnedNode* identity,
                    mode_t* mode = nullptr);

// Whether `seen` is the node `pinned` was taken from. A birth time known
// on one side only decides nothing.
bool SameNode(const PinnedNode& pinned, const PinnedNode& seen);

}  // namespace BPrivate
