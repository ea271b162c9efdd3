// EntryLook: how the host looks at a selected entry once the run is
// over, passed in so that the outcome's rules can be tried on made-up
// entries.
#pragma once

#include <Entry.h>

#include <sys/types.h>

struct EntryLook {
  // kMoved: gone from its name, while the node selected (held since the
  // selection) still has a name elsewhere.
  enum class Place { kGone, kThere, kMoved, kUnknown };
  struct Seen {
    Place place = Place::kUnknown;
    dev_t device = 0;  // of the entry there, for kThere
    ino_t node = 0;
    bool folder = false;
  };
  // Entries at and beneath one, as far as they could be listed.
  struct Count {
    int64 entries = 0;
    bool whole = true;  // false: some folder beneath could not be listed
  };

  // Where `ref`'s entry stands now, by its folder, not following a link.
  virtual Seen Look(const entry_ref& ref) const = 0;
  // What is at and beneath `ref`'s entry now.
  virtual Count CountAt(const entry_ref& ref) const = 0;

 protected:
  ~EntryLook() = default;
};

// The entries as they are on disk. Reads folders directly, not through
// the storage kit, so that nothing of it reaches the run's record.
class DiskLook final : public EntryLook {
 public:
  Seen Look(const entry_ref& ref) const override;
  Count CountAt(const entry_ref& ref) const override;

 private:
  Seen LookAt(const entry_ref& ref) const;
};
