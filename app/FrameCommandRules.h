// Rules of the frame's account and tool commands that need no window: which
// folder deleting an account may remove, and what the options leave the
// automatic update timer.
#pragma once

#include "platform/base/String.h"
#include "platform/base/Types.h"

namespace tavrin::app {

// A folder the program made for an account: a plain name directly under the
// program folder's "\accounts". Anything else (a hand-edited account file
// pointing elsewhere) is never deleted with the account.
BOOL IsOwnAccountFolder(const CString& folder, const CString& appDir);

// What the options leave timer 0: kill it when no kind of reading is on,
// else set it to the period's milliseconds, else (period 0) keep it.
struct UpdateTimerPlan {
    enum Action { Keep, Kill, Set } action = Keep;
    UINT elapse = 0;
};
UpdateTimerPlan PlanUpdateTimer();

// Commands that open a dialog or a box of their own (or end the program,
// which asks while an update runs and takes every window with it). While a
// modal window of the frame runs, such a command from the tray's menu or a
// key brings that window forward instead of opening a second one over it.
BOOL OpensModalWindow(UINT nID);

// Where the tray icon's menu opens: its left edge 168 pixels left of the
// pointer, or at the pointer (opening to its right) where that would leave
// the work area, as with the notification area at the left edge.
int TrayMenuLeft(int pointerX, int workLeft);

} // namespace tavrin::app
