// The add-on call's thread and its stack. The removal recurses once per
// folder level and each level holds one open descriptor, so the open-file
// limit bounds how deep a walk can go: the stack is sized from that limit
// (address space only: untouched pages cost nothing), and where the stack
// cannot be that large the limit is lowered to what it covers. A walk
// then always runs out of descriptors, which it survives, before it runs
// out of stack, which it would not.
#pragma once

#include <OS.h>

#include <sys/resource.h>

#include <cstddef>

struct AddOnStackPlan {
  size_t stackBytes;
  rlim_t openFiles;  // the soft open-file limit that goes with it
};

// What a hard open-file limit of `hardLimit` descriptors asks for, with
// the stack at most `maxStack` bytes.
AddOnStackPlan PlanAddOnStack(rlim_t hardLimit, size_t maxStack);

// Sets the soft open-file limit and starts `func` on a thread whose stack
// matches it; when the system refuses a stack that large, tries again
// with half of it and a limit to match. A negative status if no thread
// could be started.
thread_id SpawnAddOnThread(thread_func func, const char* name, void* data);
