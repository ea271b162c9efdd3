// Timeline: the times at which a run passes the layer's landmarks (an
// alert answered, a window shown or hidden, a looper's first message and
// its quit request, a file replaced), for a benchmark that splits a
// run's wall time into its phases. Off unless BE_TIMELINE names a file
// when the layer is loaded; each landmark then appends one line to it:
// the CLOCK_MONOTONIC time in seconds and the landmark's name.
//
// Threading: any thread. Each line goes out in one write to a file opened
// for appending, so lines of several threads never mix. Off, a landmark
// costs one test of a flag that is set before main.
#pragma once

namespace BPrivate {

// Whether the timeline is being written.
bool TimelineOn();

// Appends "TIME WHAT" (and " DETAIL" when given) when the timeline is on.
void NoteLandmark(const char* what, const char* detail = nullptr);

}  // namespace BPrivate
