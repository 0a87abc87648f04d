// Window messages from the model to the main frame.
#pragma once

#include "platform/win/WinMessage.h"

// wParam: the event code; lParam: the CAccount.
#define WM_ACCOUNT_EVENT (WM_USER + 101)
// wParam: the event code; lParam: the CSchoolClass.
#define WM_CLASS_EVENT (WM_USER + 102)

// WM_CLASS_EVENT code: a store of the class could not save its file; the
// window shows CClassStore::TakeSaveFailure of each store.
constexpr int kSaveFailedEvent = 29;
