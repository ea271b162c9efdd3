// Selection: the "refs" message the host hands to an add-on, built from
// command-line paths that are checked before anything is called.
//
// Which paths are taken is the storage kit's rule (get_ref_for_path):
// the host only puts the kit's reason for a refusal into words. A path
// naming an entry already selected adds nothing.
#pragma once

#include <Entry.h>
#include <Message.h>

#include <set>
#include <string>
#include <tuple>
#include <vector>

// The code of a message that hands entries over, as the file manager's.
constexpr uint32 kRefsReceived = 'RRCV';

class Selection {
 public:
  // One selected entry: the path as it was given, and its ref.
  struct Selected {
    std::string path;
    entry_ref ref;
  };

  Selection();

  // What a refused path was refused for, as far as a person is told.
  enum class Refused { kMissing, kMountPoint, kOther };

  // Adds the entry `path` names; on refusal `error` says why in one line
  // that names the path, and `refused` (when given) sorts it.
  bool Add(const std::string& path, std::string* error,
           Refused* refused = nullptr);

  BMessage* Message() { return &fMessage; }
  const std::vector<Selected>& Entries() const { return fEntries; }

 private:
  BMessage fMessage;
  std::vector<Selected> fEntries;
  std::set<std::tuple<dev_t, ino_t, std::string>> fSeen;
};
