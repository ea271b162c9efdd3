#include <Application.h>

#include "app/ApplicationIdentity.h"

// The process's application object, as the platform names it.
BApplication* be_app = nullptr;

BApplication::BApplication(const char* signature)
    : BLooper("application"), fSignature(signature != nullptr ? signature : "") {
  be_app = this;
  // Displays name the windows after it (the class a task bar groups by).
  BPrivate::SetApplicationSignature(fSignature);
}

BApplication::~BApplication() {
  if (be_app == this) be_app = nullptr;
}
