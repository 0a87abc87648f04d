// The words for a program or page that could not be started: what the user
// wanted, the program that was tried and why it did not start.
#pragma once

#include "platform/base/String.h"
#include "platform/base/Types.h"

namespace tavrin {

// For a ShellExecute that returned result (at most 32) on this thread.
CString LaunchFailureText(const CString& what, HINSTANCE result);

} // namespace tavrin
