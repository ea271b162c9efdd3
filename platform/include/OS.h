// Kernel kit: threads as the rest of the layer sees them.
//
// A thread_id names a thread started through the layer (a looper's
// thread, or one started with spawn_thread). It stays valid to wait on
// after its thread has ended; waiting collects it.
#pragma once

#include <SupportDefs.h>

typedef int32 thread_id;
typedef int32 team_id;
typedef status_t (*thread_func)(void* data);

constexpr int32 B_LOW_PRIORITY = 5;
constexpr int32 B_NORMAL_PRIORITY = 10;
constexpr int32 B_DISPLAY_PRIORITY = 15;

// Starts `func(data)` on a new thread at once (no resume step) with a
// stack of at least `stackSize` bytes (0: the system's default). Returns
// its id, or a negative error.
thread_id spawn_thread(thread_func func, const char* name, int32 priority,
                       void* data, size_t stackSize = 0);

// Blocks until the thread has ended. Its return value goes to
// `exitValue` when given. B_BAD_THREAD_ID for an unknown id (also one
// already collected by an earlier wait), B_NOT_ALLOWED for the calling
// thread itself.
status_t wait_for_thread(thread_id thread, status_t* exitValue);

// The calling thread's id when it was started through the layer, else a
// negative error. `name` must be null.
thread_id find_thread(const char* name);

// Microseconds since an arbitrary start, monotonic.
bigtime_t system_time();
