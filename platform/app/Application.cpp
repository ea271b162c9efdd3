#include <Application.h>

#include "app/ApplicationIdentity.h"
#include "support/Translation.h"

// The process's application object, as the platform names it.
BApplication* be_app = nullptr;

BApplication::BApplication(const char* signature)
    : BLooper("application"), fSignature(signature != nullptr ? signature : "") {
  be_app = this;
  // A program of the kits speaks the person's language from its first
  // window on; the application object is the first thing it makes.
  BPrivate::SetUpTranslations();
  // Displays name the windows after it (the class a task bar groups by).
  BPrivate::SetApplicationSignature(fSignature);
}

BApplication::~BApplication() {
  if (be_app == this) be_app = nullptr;
}
