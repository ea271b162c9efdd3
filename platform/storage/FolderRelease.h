// FolderRelease: the last close of a removed folder or file, where the
// kernel frees it.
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
// Files are freed the same way on such a file system: unlinking the last
// name of a file with blocks waits there for the discard of its blocks.
// A file with blocks and one name, about to be removed, is first opened
// (O_PATH: no data is read, no FIFO or device is woken) and the name
// removed; only then, once the removal has happened, does that descriptor
// go to a helper, whose close is the file's last reference and so where
// its blocks are freed. If the name stays, the descriptor is simply
// closed: nothing is freed early.
//
// A removed folder or file whose close is still to come stays in the
// kernel's cache under its parent, and removing the parent then makes the
// kernel go through what it holds there again and again until the close
// comes. So a folder's removal first waits for the closes of what was
// inside it (WaitForReleasesIn).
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

#include <string_view>

namespace BPrivate {

// The folder a released descriptor was opened in.
struct ReleasedFrom {
  dev_t device = 0;
  ino_t node = 0;
  bool known = false;  // false: the close is made at once
};

// Closes `fd`, a descriptor of a folder opened in `parent`, now or soon.
void ReleaseFolder(int fd, const ReleasedFrom& parent);

// Whether freeing blocks on the file system of `device` waits for the
// disk (it is mounted with online discard). Read from the mount table once
// per file system. Elsewhere no close is worth handing to a helper.
bool FreeingWaitsForDisk(dev_t device);

// Whether a line of /proc/self/mountinfo names a mount with online
// discard: a plain "discard" among its super options ("discard=async" and
// the like free without waiting).
bool MountLineDiscards(std::string_view line);

// Removes the file `name` of the folder `dir`, whose own device and node
// `folder` holds, as unlinkat(dir, name, 0) would (true, or false with
// errno set), leaving the freeing of its blocks to a helper where that
// would wait for the disk. For a caller that knows FreeingWaitsForDisk.
// *freesNothing (when given) tells whether the look found nothing worth
// freeing aside (an empty file, a link, a name with other links).
bool UnlinkFreeingAside(int dir, const char* name, const ReleasedFrom& folder,
                        bool* freesNothing = nullptr);

// Returns once no close is waiting for a folder or file that was inside
// the folder `name` of `dir` (when that is a folder); at once when none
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
