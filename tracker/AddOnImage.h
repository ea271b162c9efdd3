// AddOnImage: a loaded Tracker add-on and its process_refs entry.
//
// An add-on is named by a file path (anything with a slash) or by a name
// looked up in the add-on folders, in order: the user's
// ($XDG_DATA_HOME/be/add-ons/Tracker), then the one of the installation
// the host itself belongs to, found from the host's own file, so a moved
// prefix still finds its add-ons and no build folder is ever searched by
// an installed host. The image is unloaded with its owner.
#pragma once

#include <Entry.h>
#include <Message.h>

#include <string>
#include <vector>

class AddOnImage {
 public:
  typedef void (*process_refs_func)(entry_ref dir_ref, BMessage* msg,
                                    void* reserved);

  AddOnImage() = default;
  AddOnImage(const AddOnImage&) = delete;
  AddOnImage& operator=(const AddOnImage&) = delete;
  ~AddOnImage();

  // Loads the add-on and finds its entry; on failure `error` says why in
  // one line.
  bool Load(const std::string& addOn, std::string* error);
  void Unload();
  process_refs_func ProcessRefs() const { return fProcessRefs; }

  // The folders searched for an add-on given by name, in order.
  static std::vector<std::string> SearchFolders();
  // The add-on folder of the host's own installation (in a build folder,
  // the build's mirror of it); empty when the host's file is unknown.
  static std::string InstalledFolder();

 private:
  void* fHandle = nullptr;
  process_refs_func fProcessRefs = nullptr;
};
