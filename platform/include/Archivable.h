// BArchivable: the root of the handler hierarchy.
#pragma once

class BArchivable {
 public:
  virtual ~BArchivable() = default;
};
