#include "AddOnStack.h"

#include <algorithm>

namespace {

// A level of the walk (the count's and the removal's frames, an entry and
// a folder on the stack) is about 600 bytes in an optimised build; the
// sanitizers pad every frame several times over.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr size_t kBytesPerLevel = 16 * 1024;
#else
constexpr size_t kBytesPerLevel = 2 * 1024;
#endif
// What the call needs besides the recursion (the add-on, the display's
// text handling, the C library), and the least stack ever asked for.
constexpr size_t kFixedBytes = size_t{8} << 20;
// The most address space asked for at once: enough for millions of
// levels, and still granted under the kernel's heuristic overcommit.
constexpr size_t kMaxStack = size_t{16} << 30;

}  // namespace

AddOnStackPlan PlanAddOnStack(rlim_t hardLimit, size_t maxStack) {
  maxStack = std::max(maxStack, kFixedBytes + kBytesPerLevel);
  const rlim_t fits = static_cast<rlim_t>((maxStack - kFixedBytes) / kBytesPerLevel);
  const rlim_t levels = hardLimit == RLIM_INFINITY ? fits : std::min(hardLimit, fits);
  return {kFixedBytes + static_cast<size_t>(levels) * kBytesPerLevel, levels};
}

thread_id SpawnAddOnThread(thread_func func, const char* name, void* data) {
  struct rlimit limit;
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
    return spawn_thread(func, name, B_NORMAL_PRIORITY, data, kFixedBytes);
  thread_id thread = B_NO_MEMORY;
  for (size_t maxStack = kMaxStack; thread < 0; maxStack /= 2) {
    AddOnStackPlan plan = PlanAddOnStack(limit.rlim_max, maxStack);
    struct rlimit lowered = {std::min(plan.openFiles, limit.rlim_max), limit.rlim_max};
    // The limit first: from the thread's start no deeper walk is possible.
    if (::setrlimit(RLIMIT_NOFILE, &lowered) != 0) return B_NOT_ALLOWED;
    thread = spawn_thread(func, name, B_NORMAL_PRIORITY, data, plan.stackBytes);
    if (plan.stackBytes <= kFixedBytes + kBytesPerLevel) break;
  }
  return thread;
}
