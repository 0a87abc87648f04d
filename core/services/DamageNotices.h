// The stored files found damaged or unreadable in this run, each told once:
// kept here until the window shows them in one box. Notices found before
// the window is ready wait for its first look; later ones make it look again.
#pragma once

#include "platform/base/String.h"
#include "platform/win/WinMessage.h"

#include <vector>

namespace tavrin {

// Adds a line for the user (GBK, native paths); any thread. A line that
// waits already is not added again.
void AddDamageNotice(const CString& text);
// The lines added since the last call, oldest first.
std::vector<CString> TakeDamageNotices();
// From now on every new notice posts message to wnd (null: none).
void SetDamageNoticeWindow(HWND wnd, UINT message);

} // namespace tavrin
