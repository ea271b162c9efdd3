// RemovalRecord: the failures that kept entries in place, for
// removal_failure_errno (RunRecord.h).
//
// Entries are known by device and node, so the record does not care how
// an entry was reached. A failure is noted on the entry that stayed and,
// when it came from a removal, on the folder holding it, which therefore
// cannot go either; when that folder's own removal then fails for not
// being empty, its reason is the one noted on it, and so on up: the
// reason climbs the tree as far as the walk's removals fail. Only the
// first reason of an entry is kept. Failures are rare, so each note takes
// a lock; the record is bounded (past its size new entries are not noted
// and their folders report "not empty" instead).
#pragma once

#include "storage/DirectoryHandle.h"

namespace BPrivate {

// The removal of `name` inside `parent` failed with `error`.
void NoteRemovalFailure(const DirectoryHandle& parent, const char* name,
                        int error);
// The folder `name` inside `parent` could not be opened: `error`.
void NoteOpenFailure(const DirectoryHandle& parent, const char* name,
                     int error);
// Reading the open folder `folder` failed part way: `error`.
void NoteReadFailure(const DirectoryHandle& folder, int error);

// A removal was asked for (counted whatever its outcome).
void NoteRemovalTried();

// Forgets every noted failure (tests: a node number may come back).
void ForgetRemovalFailures();

}  // namespace BPrivate
