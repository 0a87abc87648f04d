#include "app/FrameCommandRules.h"

#include "app/UpdateRules.h"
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

} // namespace tavrin::app
