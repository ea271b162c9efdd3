// MountRoot: whether an entry is the root of a mount, so that a walk can
// stay on the file system it started on.
//
// A mount of any kind counts: another device, and a bind mount of a
// folder of the same file system, whose device and node numbers alone
// would not tell it apart. Any thread may ask.
#pragma once

#include <sys/stat.h>

namespace BPrivate {

// Whether `name` inside the folder `dir` (not following a link), or with
// an empty name what `dir` itself has open, is the root of a mount.
// `parent` is the folder that holds it, asked only by kernels that do
// not mark mount roots themselves. False when it cannot be told.
// `seen`, when given, gets what the call read of the entry (its device
// and node among it; stx_mask 0 when nothing could be read), which spares
// a caller another stat.
bool IsMountRoot(int dir, const char* name, int parent,
                 struct statx* seen = nullptr);

}  // namespace BPrivate
