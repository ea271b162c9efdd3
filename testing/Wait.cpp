#include "Wait.h"

#include <cstdio>
#include <thread>

namespace qdtest {

bool WaitUntil(const std::function<bool()>& done, const std::string& what) {
  const auto end = std::chrono::steady_clock::now() + kWaitBound;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) {
      std::fprintf(stderr, "WaitUntil: %s never came within %lld s\n",
                   what.c_str(), static_cast<long long>(kWaitBound.count()));
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

}  // namespace qdtest
