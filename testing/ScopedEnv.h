// Sets (or, with nullopt, unsets) an environment variable for its scope
// and puts the old value back after. Not thread-safe, as setenv is not:
// tests use it on their main thread only.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

namespace qdtest {

class ScopedEnv {
 public:
  ScopedEnv(const char* name, std::optional<std::string> value) : fName(name) {
    if (const char* old = std::getenv(name)) fOld = old;
    if (value)
      ::setenv(name, value->c_str(), 1);
    else
      ::unsetenv(name);
  }
  ~ScopedEnv() {
    if (fOld)
      ::setenv(fName, fOld->c_str(), 1);
    else
      ::unsetenv(fName);
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* fName;
  std::optional<std::string> fOld;
};

}  // namespace qdtest
