// BApplication: the process's application object. Making one sets
// be_app; deleting it clears be_app.
#pragma once

#include <Looper.h>

#include <string>

class BApplication : public BLooper {
 public:
  explicit BApplication(const char* signature);
  ~BApplication() override;

  const char* Signature() const { return fSignature.c_str(); }

 private:
  std::string fSignature;
};

extern BApplication* be_app;
