// FolderRelease: closing the descriptor of an open folder.
//
// Closing the last descriptor of a folder that has been removed is where
// the kernel frees it, and on a file system mounted with online discard
// (common on virtual disks) that close waits for the disk to discard the
// folder's block: a round trip per folder, which a walk removing a tree
// would wait for at every folder. Such descriptors are closed on a few
// helper threads instead, so the walk goes on and the disk gets several
// discards at once. A folder that is still there is closed at once, as
// is every folder when no helper can be had or enough closes wait
// already.
//
// A removed folder whose close is still to come stays in the kernel's
// cache under its parent, and removing the parent then makes the kernel
// go through what it holds there again and again until the close comes.
// So a folder's removal first waits for the closes of the folders that
// were inside it (WaitForReleasesIn).
//
// The closes that wait hold descriptors, up to a thousand of them, and
// the walk's depth is bounded by the open-file limit: an open that fails
// with EMFILE first takes those closes back (ReclaimDescriptors) and
// tries again, so what waits never cuts a walk short.
//
// Threading: any thread. The helpers live to the end of the process; at
// its exit the kernel closes whatever they had not closed yet.
#pragma once

#include <sys/types.h>

namespace BPrivate {

// The folder a released descriptor was opened in.
struct ReleasedFrom {
  dev_t device = 0;
  ino_t node = 0;
  bool known = false;  // false: the close is made at once
};

// Closes `fd`, a descriptor of a folder opened in `parent`, now or soon.
void ReleaseFolder(int fd, const ReleasedFrom& parent);

// Returns once no close is waiting for a folder that was inside the
// folder `name` of `dir` (when that is a folder); at once when none
// waits at all.
void WaitForReleasesIn(int dir, const char* name);

// Frees descriptors for an open that failed with EMFILE: makes at once
// every close no helper has taken yet, or when helpers hold them all,
// waits for one of theirs. False when no close waits at all: then trying
// again cannot help.
bool ReclaimDescriptors();

// How the helpers close a descriptor (::close unless set). For tests that
// hold a helper's close back; returns the one it replaces. Set from a
// test's main thread; a helper already in the old one finishes there.
using HelperClose = int (*)(int fd);
HelperClose SetHelperClose(HelperClose close);

}  // namespace BPrivate
