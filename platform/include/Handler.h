// BHandler: an object that handles messages on its looper's thread.
#pragma once

#include <Archivable.h>
#include <SupportDefs.h>

#include <string>

class BLooper;
class BMessage;

class BHandler : public BArchivable {
 public:
  explicit BHandler(const char* name = nullptr);
  ~BHandler() override;

  // Called on the looper's thread for each message handed to this
  // handler. The default does nothing.
  virtual void MessageReceived(BMessage* message);

  BLooper* Looper() const { return fLooper; }
  const char* Name() const { return fName.c_str(); }

 private:
  friend class BLooper;
  BLooper* fLooper = nullptr;
  std::string fName;
};
