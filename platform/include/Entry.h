// entry_ref and BEntry.
//
// An entry_ref names an entry by its directory's device and node and its
// leaf name. A ref made from a path (or from an entry) also holds on to
// its directory, so it finds it again after the directory was renamed or
// moved within its file system; copies share that hold. A ref without
// one (read back from bytes) remembers where the directory was last
// seen: resolving it opens that place and checks that the directory
// there is still the same node. Either way a ref never lands on another
// folder than its own.
//
// A BEntry is a directory descriptor plus a leaf name. An entry yielded
// by a BDirectory shares that directory's descriptor; every call on it
// is an *at call relative to it, so no path is rebuilt and no symbolic
// link is followed.
#pragma once

#include <Statable.h>
#include <StorageDefs.h>
#include <SupportDefs.h>

#include <memory>
#include <optional>

class BPath;

namespace BPrivate {
class DirectoryHandle;
class FolderAnchor;
class NodeHold;

// The node an entry was pinned to (entry_ref::pin_node): its device and
// number, and its birth time where the file system keeps one; and a hold
// on the node itself, which keeps its number from being given to another
// while the pin lives (null in an identity only looked at).
struct PinnedNode {
  dev_t device = 0;
  ino_t node = 0;
  bool hasBirth = false;
  int64 birthSeconds = 0;
  uint32 birthNanoseconds = 0;
  uint32 links = 0;  // its hard-link count when pinned
  std::shared_ptr<const NodeHold> hold;
};
}

struct entry_ref {
  dev_t device = 0;
  ino_t directory = 0;
  char* name = nullptr;

  entry_ref();
  entry_ref(dev_t device, ino_t directory, const char* name);
  entry_ref(const entry_ref& other);
  entry_ref& operator=(const entry_ref& other);
  ~entry_ref();

  status_t set_name(const char* name);
  bool operator==(const entry_ref& other) const;  // device, node, name

  // The directory's path when the ref was made; empty when unknown.
  const char* directory_path() const;
  status_t set_directory_path(const char* path);

  // Ties the ref to the node its entry names now (a link: the link): a
  // BEntry set from it then acts on the entry only while the name still
  // holds that node, so whatever was put in its place later is left
  // alone. The pin holds the node open (one descriptor per pinned ref,
  // shared by its copies) so that its number is not given to a node made
  // later, as ext4 does at once where it keeps no birth times.
  // B_ENTRY_NOT_FOUND when the entry is gone, B_NO_MORE_FDS when no
  // descriptor is left to hold it. Copies keep the pin.
  status_t pin_node();
  // Whether the pinned node was moved away from its entry rather than
  // removed: it still has as many names as when it was pinned (a folder:
  // any), somewhere. False without a pin.
  bool pinned_node_was_moved() const;

 private:
  friend class BPrivate::FolderAnchor;
  friend class BEntry;
  char* fDirectoryPath = nullptr;
  std::shared_ptr<const BPrivate::FolderAnchor> fAnchor;  // may be null
  std::optional<BPrivate::PinnedNode> fPin;
};

// Makes a ref for `path` without following a final symbolic link: a link
// names the link. A trailing slash asks for a folder, so `dir/` names dir
// (B_NOT_A_DIRECTORY when the path is no folder), and `link/` is refused
// with B_BAD_VALUE rather than followed. B_ENTRY_NOT_FOUND when the entry
// does not exist, B_BAD_VALUE for an empty path, one whose last component
// is . or .., and one that resolves to / (which has no folder to hold it).
// The ref is untouched on failure.
status_t get_ref_for_path(const char* path, entry_ref* ref);

// Why get_ref_for_path refused a path, for a caller that tells a person:
// kFileSystem when the file system answered (the status says what, e.g.
// B_ENTRY_NOT_FOUND or B_PERMISSION_DENIED), else the rule the path broke.
enum class path_refusal {
  kNone,
  kEmpty,
  kRoot,            // names / itself, which no folder holds
  kDotOrDotDot,     // the last component is . or ..
  kLinkWithSlash,   // `link/`: a slash never follows a link
  kNotAFolder,      // `file/`: a slash asks for a folder
  kNameTooLong,
  kFileSystem,
};

// get_ref_for_path that also says why it refused; `why` is kNone on
// success.
status_t get_ref_for_path(const char* path, entry_ref* ref,
                          path_refusal* why);

// What keeps an entry itself from being removed, as far as its folder's
// permission bits tell before anything is tried (BEntry::CheckRemovable).
enum class removal_block {
  kNone,
  kFolderLocked,  // no write and search permission on its folder, or the
                  // folder is immutable
  kSticky,        // its folder is sticky, and neither the entry nor the
                  // folder is the user's
  kReadOnly,      // its file system is mounted read-only
  kFileSystem,    // it could not be looked at (the status says why)
};

class BEntry : public BStatable {
 public:
  BEntry();
  explicit BEntry(const entry_ref* ref, bool traverse = false);
  BEntry(const BEntry& other);
  BEntry& operator=(const BEntry& other);
  ~BEntry() override;

  // Only traverse == false is supported (B_NOT_SUPPORTED otherwise): a
  // link stands for itself. B_ENTRY_NOT_FOUND when the ref's directory
  // is gone or is no longer the same node.
  status_t SetTo(const entry_ref* ref, bool traverse = false);
  void Unset();
  status_t InitCheck() const { return fStatus; }

  // True when the entry exists (lstat succeeds).
  bool Exists() const;
  // Copies the leaf name into a buffer of B_FILE_NAME_LENGTH bytes.
  status_t GetName(char* buffer) const;
  status_t GetRef(entry_ref* ref) const;
  // unlinkat in the parent folder's descriptor, never through a link:
  // AT_REMOVEDIR when the listing said folder, retried the other way
  // when what stands there now is of the other kind. Linux lets a folder
  // go while a descriptor of it is still being read, so a walk may
  // remove a folder before closing its own iteration of it. An entry set
  // from a pinned ref whose name no longer holds the pinned node is left
  // alone: B_ENTRY_NOT_FOUND, and when another node stands there, the
  // entry is told as replaced. Once the storage kit's work was stopped
  // (StopSignals.h), nothing is removed: B_CANCELED, told as stopped.
  status_t Remove();
  // Whether the entry itself may be removed, by the rules the kernel
  // applies to its folder for the effective user: B_OK, else the status
  // of the rule it breaks, with `why`. Rules these bits do not show (an
  // append-only folder, a security module) are met only by the removal.
  status_t CheckRemovable(removal_block* why) const;
  // True when the entry is the root of a mount (another file system, or
  // a bind mount of any folder or file), which no walk enters.
  bool IsMountRoot() const;

  status_t GetStat(struct stat* st) const override;
  // Answered from the directory listing's type where the file system
  // gives one; otherwise from fstatat without following links. False
  // for a pinned entry whose name holds another node now.
  bool IsDirectory() const override;

 private:
  friend class BDirectory;
  friend struct entry_ref;
  // Whether `seen` is what the entry may act on: any node unless it was
  // set from a pinned ref.
  bool IsPinnedNode(const BPrivate::PinnedNode& seen) const;
  // The identity of the node the entry's name holds now.
  status_t GetIdentity(BPrivate::PinnedNode* identity) const;

  std::shared_ptr<BPrivate::DirectoryHandle> fParent;
  char fName[B_FILE_NAME_LENGTH] = {};
  uint8 fType = 0;  // a dirent d_type, DT_UNKNOWN (0) when not known
  status_t fStatus = B_NO_INIT;
  std::optional<BPrivate::PinnedNode> fPin;
};
