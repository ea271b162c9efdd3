// FolderAnchor: a hold on the folder an entry_ref's entry lives in, so the
// ref finds the same folder after it was renamed or moved within its file
// system. It is an O_PATH descriptor: it grants no access by itself and
// keeps nothing open for reading.
//
// Refs share anchors: copies of a ref share its anchor, and refs made for
// entries of one folder share one, so a selection of many entries of a
// few folders holds a few descriptors. Anchors are immutable once made;
// any thread may use one, and the sharing is guarded by a lock.
#pragma once

#include "support/UniqueFd.h"

#include <SupportDefs.h>

#include <sys/types.h>

#include <memory>

struct entry_ref;

namespace BPrivate {

class FolderAnchor {
 public:
  // An anchor for the folder open as `folder` (any descriptor of it): an
  // existing one for the same device and node, or a new one. Null when no
  // descriptor is left; the ref then resolves by its path alone.
  static std::shared_ptr<const FolderAnchor> For(int folder);

  FolderAnchor(UniqueFd fd, dev_t device, ino_t node);
  ~FolderAnchor();

  int Fd() const { return fFd.Get(); }
  dev_t Device() const { return fDevice; }
  ino_t Node() const { return fNode; }

  // The anchor a ref holds (null without one), and giving it one.
  static const std::shared_ptr<const FolderAnchor>& Of(const entry_ref& ref);
  static void Attach(entry_ref* ref, std::shared_ptr<const FolderAnchor> anchor);

 private:
  const UniqueFd fFd;
  const dev_t fDevice;
  const ino_t fNode;
};

}  // namespace BPrivate
