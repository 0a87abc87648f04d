// The automatic update timer: armed at every rebuild of the account tree,
// each pass starts the updates the options ask for in every class of every
// account and arms the next pass. Busy stores are skipped for the pass.
#include "app/MainFrm.h"

#include "app/ClassWalk.h"
#include "app/TavrinView.h"
#include "app/UpdateRules.h"
#include "core/model/Account.h"
#include "core/model/ContactStore.h"
#include "core/model/MessageStore.h"
#include "core/model/PictureStore.h"
#include "core/model/PrivateStore.h"
#include "core/model/SchoolClass.h"
#include "core/services/Config.h"

using tavrin::app::ConfigNumber64;
using tavrin::app::ForEveryClass;
using tavrin::app::kUpdateTimerId;

namespace {

// Read at every use, so a change in the options counts at the next pass.
long long Key(int id) { return ConfigNumber64(GetConfig(id)); }

} // namespace

void CMainFrame::StartUpdateTimer()
{
    UINT period = 0;
    if (Key(CFG_UPDATE_AFTER_STARTUP) != 0)
        SetTimer(kUpdateTimerId, tavrin::app::kFirstPassDelayMs, nullptr);
    else if (tavrin::app::UpdatePeriodMs(Key(CFG_UPDATE_PERIOD), period))
        SetTimer(kUpdateTimerId, period, nullptr);
    ForEveryClass(m_pTreeView, [](CSchoolClass* c) { c->StartUpdateClassInfo(0); });
}

void CMainFrame::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent != kUpdateTimerId) {
        CXTPCommandBarsFrame::OnTimer(nIDEvent);
        return;
    }
    KillTimer(kUpdateTimerId);
    // Each kind is queued for every class before the next kind begins.
    if (const long long messages = Key(CFG_UPDATE_MESSAGE); messages != 0) {
        ForEveryClass(m_pTreeView, [messages](CSchoolClass* c) {
            CMessageStore* store = c->GetMessageStore();
            if (store && !store->IsUpdating())
                store->StartUpdate(messages == 1 ? 0 : tavrin::app::kAllMessagePages, messages == 1 ? 0 : 1);
        });
    }
    if (const long long photos = Key(CFG_UPDATE_PICTURE); photos != 0) {
        ForEveryClass(m_pTreeView, [photos](CSchoolClass* c) {
            CPictureStore* store = c->GetPictureStore();
            if (store && !store->IsUpdating())
                store->StartUpdate(CStringArray(), photos == 1 ? 0 : 2);
        });
    }
    if (const long long contacts = Key(CFG_UPDATE_CONTACT); contacts != 0) {
        ForEveryClass(m_pTreeView, [contacts](CSchoolClass* c) {
            CContactStore* store = c->GetContactStore();
            if (store && !store->IsBusy())
                store->StartUpdate(CStringArray(), contacts == 1 ? 1 : 0);
        });
    }
    if (const long long notes = Key(CFG_UPDATE_PRIVATE_MESSAGE); notes != 0) {
        ForEveryClass(m_pTreeView, [notes](CSchoolClass* c) {
            CPrivateStore* store = c->GetPrivateStore();
            if (store && !store->IsUpdating())
                store->StartUpdate(notes == 1 ? 1 : 0);
        });
    }
    if (Key(CFG_UPDATE_OTHER_INFO) != 0)
        ForEveryClass(m_pTreeView, [](CSchoolClass* c) { c->StartUpdateClassInfo(0); });
    UINT period = 0;
    if (tavrin::app::UpdatePeriodMs(Key(CFG_UPDATE_PERIOD), period))
        SetTimer(kUpdateTimerId, period, nullptr);
}
