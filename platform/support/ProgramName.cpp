#include "support/ProgramName.h"

#include <cerrno>
#include <mutex>

namespace BPrivate {
namespace {

struct Named {
  std::mutex lock;
  std::string name;
};

// Never destroyed: a display's thread may still write at exit.
Named& TheName() {
  static Named* const named = new Named;
  return *named;
}

}  // namespace

void SetProgramName(const std::string& name) {
  std::lock_guard<std::mutex> hold(TheName().lock);
  TheName().name = name;
}

std::string ProgramName() {
  {
    std::lock_guard<std::mutex> hold(TheName().lock);
    if (!TheName().name.empty()) return TheName().name;
  }
  const char* own = program_invocation_short_name;
  return own != nullptr && *own != '\0' ? own : "be";
}

}  // namespace BPrivate
