// What a test that drives the manual clock needs to know of the waits.
#pragma once

#include "platform/base/Types.h"

namespace tavrin {
// Whether the thread (GetCurrentThreadId) is in a wait with a time-out, its
// deadline taken: the test moves the clock only then, or the wait would count
// from the moved clock.
BOOL IsInTimedWait(DWORD threadId);
// How many waits with a time-out the thread has begun. A thread seen to begin
// a new one after the clock moved has done all it does before that wait, and
// stays blocked until the clock moves again.
unsigned TimedWaitsBegun(DWORD threadId);
} // namespace tavrin
