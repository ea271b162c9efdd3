// The layer's one mapping from a C library errno value to a status_t.
// Every kit turns a failed system call into its status through here, so
// the same fault reads the same everywhere.
#pragma once

#include <SupportDefs.h>

namespace BPrivate {

// The status for `error` (an errno value); B_ERROR for one not listed,
// and also for 0, which is no error a caller should be turning into one.
status_t status_for_errno(int error);

// The errno value whose status `status` is, for a message through
// strerror; 0 for a status no errno value maps to.
int errno_for_status(status_t status);

// status_for_errno(errno), for the line right after a failed call.
status_t status_for_last_errno();

}  // namespace BPrivate
