#include "app/FrameCommandRules.h"

#include "app/UpdateRules.h"
#include "core/services/Config.h"
#include "platform/mfc/res/FrameworkIds.h"
#include "res/resource.h"

#include <cstdlib>

namespace tavrin::app {

BOOL IsOwnAccountFolder(const CString& folder, const CString& appDir)
{
    const CString parent = appDir + "\\accounts\\";
    if (appDir.IsEmpty() || folder.GetLength() <= parent.GetLength() || folder.Left(parent.GetLength()) != parent)
        return FALSE;
    const CString name = folder.Mid(parent.GetLength());
    return name != "." && name != ".." && name.FindOneOf("\\/") < 0;
}

UpdateTimerPlan PlanUpdateTimer()
{
    auto number = [](int key) { return ConfigNumber64(GetConfig(key)); };
    UpdateTimerPlan plan;
    bool anyKind = false;
    for (int key = CFG_UPDATE_MESSAGE; key <= CFG_UPDATE_OTHER_INFO; ++key)
        anyKind = anyKind || number(key) != 0;
    const long long minutes = number(CFG_UPDATE_PERIOD);
    if (!anyKind)
        plan.action = UpdateTimerPlan::Kill;
    // The options keep the period within 0..35791; a hand-edited file may
    // not, and then no timer is armed rather than one that overflowed.
    else if (minutes != 0 && UpdatePeriodMs(minutes, plan.elapse))
        plan.action = UpdateTimerPlan::Set;
    return plan;
}

BOOL OpensModalWindow(UINT nID)
{
    switch (nID) {
    case ID_OPTIONS:
    case ID_ADD_ACCOUNT:
    case ID_ACCOUNT_PROPERTIES:
    case ID_DELETE_ACCOUNT:
    case ID_DELETE_CLASS:
    case ID_READ_ALL_MESSAGES:
    case ID_READ_ALL_ONLINE_INFO:    // the members-first question
    case ID_READ_NEWEST_ONLINE_INFO:
    case ID_READ_VISIT_INFO:
    case ID_DELETE_MESSAGES:
    case ID_DELETE_CONTACTS:
    case ID_DELETE_ONLINE_INFO:
    case ID_DELETE_PHOTOS:
    case ID_EXPORT_DATA:
    case ID_MESSAGE_STATISTICS:
    case ID_ONLINE_UPGRADE:          // its failure is told in a box
    case IDC_SEND:                   // the code dialog and the boxes of a send
    case ID_APP_ABOUT:
    case ID_APP_EXIT:
        return TRUE;
    default:
        return FALSE;
    }
}

int TrayMenuLeft(int pointerX, int workLeft)
{
    const int left = pointerX - 168;
    return left >= workLeft ? left : pointerX;
}

} // namespace tavrin::app
