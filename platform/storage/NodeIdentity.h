// What tells one node from another over time: its device and number
// while the node is held open, since a freed number is given again at
// once to the next node made (ext4 does so); and its birth time where the
// file system keeps one, which is never given again.
#pragma once

#include <Entry.h>

#include "support/UniqueFd.h"

#include <sys/types.h>

namespace BPrivate {

// An O_PATH descriptor of one node: it grants no access, but the node
// (and so its number) lives as long as the descriptor, named or not.
class NodeHold {
 public:
  explicit NodeHold(UniqueFd fd) : fFd(std::move(fd)) {}
  int Fd() const { return fFd.Get(); }

 private:
  const UniqueFd fFd;
};

// Pins what `name` names in `folder` (a link stands for itself): opens a
// hold on it and takes its identity from the hold, so the two cannot be
// of different nodes. False, errno set, when either cannot be had.
bool HoldNodeAt(int folder, const char* name, PinnedNode* pinned);

// The identity of what `name` names in `folder`, a link standing for
// itself; with an empty name, of `folder` itself. `mode`, when given,
// gets the node's type and mode bits. False, errno set, when it cannot
// be looked at.
bool NodeIdentityAt(int folder, const char* name, PinnedNode* identity,
                    mode_t* mode = nullptr);

// Whether `seen` is the node `pinned` was taken from. With the pinned
// node held, device and number decide; a birth time known on one side
// only decides nothing.
bool SameNode(const PinnedNode& pinned, const PinnedNode& seen);

}  // namespace BPrivate
