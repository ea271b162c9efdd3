// BStatable: what can be asked of a node's kind.
#pragma once

#include <SupportDefs.h>

#include <sys/stat.h>

class BStatable {
 public:
  virtual ~BStatable() = default;

  // The node's stat, not following a symbolic link.
  virtual status_t GetStat(struct stat* st) const = 0;

  // False when the node cannot be examined. A symbolic link is neither a
  // file nor a directory, whatever it points to.
  virtual bool IsFile() const;
  virtual bool IsDirectory() const;
  virtual bool IsSymLink() const;
};
