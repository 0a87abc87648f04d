#include "app/FrameCommandRules.h"

#include "core/services/Config.h"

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
    auto number = [](int key) { return std::atoi(static_cast<LPCTSTR>(GetConfig(key))); };
    UpdateTimerPlan plan;
    bool anyKind = false;
    for (int key = CFG_UPDATE_MESSAGE; key <= CFG_UPDATE_OTHER_INFO; ++key)
        anyKind = anyKind || number(key) != 0;
    const int minutes = number(CFG_UPDATE_PERIOD);
    if (!anyKind) {
        plan.action = UpdateTimerPlan::Kill;
    } else if (minutes != 0) {
        // The options keep the period within 0..35791; a hand-edited file
        // may not, and no timer is armed for weeks or overflowed.
        if (minutes < 0 || minutes > 35791)
            return plan;
        plan.action = UpdateTimerPlan::Set;
        plan.elapse = static_cast<UINT>(minutes) * 60000u;
    }
    return plan;
}

} // namespace tavrin::app
