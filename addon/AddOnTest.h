// Test fixture for the add-on: loads the built Quelldrop, installs the
// recording display, points the settings lookup at a scratch folder and
// calls process_refs on a big-stack thread, as the host does.
#pragma once

#include "FileLimit.h"
#include "TempTree.h"

#include "RecordingDisplay.h"
#include "ScopedRecordingDisplay.h"

#include <Entry.h>
#include <File.h>
#include <Message.h>
#include <OS.h>
#include <StorageDefs.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace qdtest {

using BPrivate::RecordingDisplay;
using BPrivate::ViewState;
using BPrivate::WindowSnapshot;

typedef void (*process_refs_func)(entry_ref, BMessage*, void*);

constexpr char kNotice[] =
    "Looks like this is the first time you run Quelldrop!\n"
    "Quelldrop is a potentially destructive tool.\n"
    "Use it with caution.\n\n";
constexpr int32 kCancel = 0, kRemove = 1;

// The selection message for `paths`, through the same lookup as the host.
inline BMessage Refs(const std::vector<std::string>& paths) {
  BMessage refs('RRCV');
  for (const std::string& path : paths) {
    entry_ref ref;
    EXPECT_EQ(get_ref_for_path(path.c_str(), &ref), B_OK) << path;
    refs.AddRef("refs", &ref);
  }
  return refs;
}

class AddOnTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fHandle = dlopen(QD_ADDON_FILE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(fHandle, nullptr) << dlerror();
    fProcessRefs =
        reinterpret_cast<process_refs_func>(dlsym(fHandle, "process_refs"));
    ASSERT_NE(fProcessRefs, nullptr);
    const char* old = std::getenv("XDG_CONFIG_HOME");
    fOldConfig = old != nullptr ? old : "";
    fHadConfig = old != nullptr;
    tree.Folder("config");
    UseConfig(tree.Path("config"));
  }

  void TearDown() override {
    if (fHadConfig) setenv("XDG_CONFIG_HOME", fOldConfig.c_str(), 1);
    else unsetenv("XDG_CONFIG_HOME");
    if (fHandle != nullptr) dlclose(fHandle);
  }

  void UseConfig(const std::string& folder) {
    setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
    fSettings = folder + "/Kelvora.Quelldrop";
  }
  const std::string& SettingsPath() const { return fSettings; }

  // Writes the settings file as an earlier run would have.
  void WriteSettings(const BMessage& message) {
    BFile file(fSettings.c_str(), B_WRITE_ONLY | B_CREATE_FILE | B_ERASE_FILE);
    ASSERT_EQ(file.InitCheck(), B_OK);
    ASSERT_EQ(message.Flatten(&file), B_OK);
  }
  void NotFirstRun() { WriteSettings(BMessage()); }

  // The settings file's message; false when it is missing or unreadable.
  bool ReadSettings(BMessage* message) const {
    BFile file(fSettings.c_str(), B_READ_ONLY);
    return file.InitCheck() == B_OK && message->Unflatten(&file) == B_OK;
  }

  void Run(BMessage* selection) {
    struct Call {
      process_refs_func processRefs;
      BMessage* selection;
    } call{fProcessRefs, selection};
    thread_id thread = spawn_thread(
        [](void* data) -> status_t {
          Call* c = static_cast<Call*>(data);
          c->processRefs(entry_ref(), c->selection, nullptr);
          return B_OK;
        },
        "add-on call", B_NORMAL_PRIORITY, &call, size_t{512} << 20);
    ASSERT_GE(thread, 0);
    status_t exitValue;
    ASSERT_EQ(wait_for_thread(thread, &exitValue), B_OK);
  }
  void Run(const std::vector<std::string>& paths) {
    BMessage refs = Refs(paths);
    Run(&refs);
  }

  // What the last window showed as it went: the label's texts in order
  // (each change once), and its bar's last state.
  std::vector<std::string> Labels(int32 window = 0) const {
    std::vector<std::string> labels;
    std::string last;
    for (const WindowSnapshot& s : display->History(window)) {
      const ViewState* label = s.View("filename");
      if (label == nullptr || label->text.empty() || label->text == last)
        continue;
      last = label->text;
      labels.push_back(last);
    }
    return labels;
  }
  ViewState FinalBar(int32 window = 0) const {
    return FinalView(window, "removal progress");
  }
  ViewState FinalView(int32 window, const std::string& name) const {
    std::vector<WindowSnapshot> history = display->History(window);
    for (auto s = history.rbegin(); s != history.rend(); ++s)
      if (const ViewState* view = s->View(name)) return *view;
    return ViewState();
  }

  BPrivate::ScopedRecordingDisplay display;
  TempTree tree;

 private:
  // As the host does, for the deep trees.
  FileLimit fRaisedLimit = FileLimit::Raised();
  void* fHandle = nullptr;
  process_refs_func fProcessRefs = nullptr;
  std::string fSettings, fOldConfig;
  bool fHadConfig = false;
};

}  // namespace qdtest
