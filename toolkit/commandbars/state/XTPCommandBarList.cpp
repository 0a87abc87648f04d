/*
 * Builds, stores and loads the list of command bars kept as customisation, then merges it back
 * into the manager. GenerateCommandBarList walks the manager's bars and, through popup controls,
 * reference copies and cached menus, every popup bar they reach, giving each bar that is not a
 * toolbar a fresh id. CXTPCommandBarList::DoPropExchange writes or reads those bars under
 * "CommandBars". Loaded popup controls hold only a pending bar id, so RestoreCommandBarLinks must
 * run before RestoreCommandBarList merges the loaded toolbars. The list keeps one reference per
 * bar and gives them all back in RemoveAll.
 */
#include "toolkit/commandbars/state/XTPCommandBarList.h"

#include "platform/mfc/Exception.h"
#include "platform/win/MessageBox.h"
#include "toolkit/commandbars/bars/XTPCommandBar.h"
#include "toolkit/commandbars/bars/XTPCommandBars.h"
#include "toolkit/commandbars/controls/XTPControl.h"
#include "toolkit/commandbars/controls/XTPControlPopup.h"
#include "toolkit/commandbars/controls/XTPControls.h"
#include "toolkit/commandbars/bars/XTPMenuBar.h"
#include "toolkit/commandbars/state/XTPPropExchange.h"
#include "toolkit/commandbars/services/XTPResourceManager.h"
#include "toolkit/commandbars/bars/XTPToolBar.h"
#include "toolkit/res/ToolkitIds.h"

#include <algorithm>
#include <memory>
#include <set>

BOOL CXTPCommandBarList::Add(CXTPCommandBar* pBar)
{
    // Null and repeated bars are refused before a reference is taken, so the list holds at most
    // one reference per bar.
    if (!pBar || Contains(pBar))
        return FALSE;
    pBar->InternalAddRef();
    m_arrBars.push_back(pBar);
    return TRUE;
}

BOOL CXTPCommandBarList::Contains(const CXTPCommandBar* pBar) const
{
    // Matches by pointer identity with a linear scan.
    return std::find(m_arrBars.begin(), m_arrBars.end(), pBar) != m_arrBars.end();
}

CXTPCommandBar* CXTPCommandBarList::FindBar(UINT nBarID) const
{
    // The first bar in list order with the id wins; null when none matches.
    for (CXTPCommandBar* pBar : m_arrBars)
        if (pBar->GetBarID() == nBarID)
            return pBar;
    return nullptr;
}

void CXTPCommandBarList::RemoveAll()
{
    std::vector<CXTPCommandBar*> arr;
    // The vector is swapped out before any release, so the list is already empty while bars are
    // released and a later RemoveAll or the destructor cannot release one twice.
    arr.swap(m_arrBars);
    for (CXTPCommandBar* pBar : arr)
        pBar->InternalRelease();
}

BOOL CXTPCommandBarList::DoPropExchange(CXTPPropExchange* pPX)
{
    std::unique_ptr<CXTPPropExchange> pSection(pPX->GetSection("CommandBars"));
    std::unique_ptr<CXTPPropExchangeEnumerator> pEnumerator(pSection->GetEnumerator("CommandBar"));
    if (pPX->IsStoring()) {
        // The count is given up front so the enumerator knows how many bar sections follow.
        POSITION pos = pEnumerator->GetPosition(static_cast<DWORD>(m_arrBars.size()));
        for (CXTPCommandBar* pBar : m_arrBars) {
            std::unique_ptr<CXTPPropExchange> pBarSection(pEnumerator->GetNext(pos));
            CObject* pObject = pBar;
            // The bar's runtime class is stored with it so loading can recreate the same derived
            // type; on failure, sections already written stay.
            if (!pBarSection->ExchangeObjectInstance(pObject, RUNTIME_CLASS(CXTPCommandBar)))
                return FALSE;
            pBar->DoPropExchange(pBarSection.get());
        }
        return TRUE;
    }
    // Loading replaces the list, so the references held so far are released first.
    RemoveAll();
    POSITION pos = pEnumerator->GetPosition();
    while (pos) {
        std::unique_ptr<CXTPPropExchange> pBarSection(pEnumerator->GetNext(pos));
        // Null asks the exchange to create a new object of the stored class, which must derive
        // from CXTPCommandBar.
        CObject* pObject = nullptr;
        if (!pBarSection->ExchangeObjectInstance(pObject, RUNTIME_CLASS(CXTPCommandBar))) {
            // Bars loaded before the failure are released too, so a failed load leaves the list
            // empty.
            RemoveAll();
            return FALSE;
        }
        auto* pBar = static_cast<CXTPCommandBar*>(pObject);
        // The list's reference is the new object's own: a damaged rest frees it too.
        m_arrBars.push_back(pBar);
        // Popup controls read here keep only a pending bar id; RestoreCommandBarLinks turns it
        // into a link once every bar exists.
        pBar->DoPropExchange(pBarSection.get());
        if (CXTPControls* pControls = pBar->GetControls()) {
            // Indexes and the change notification come after all controls are read, since loading
            // inserts them one at a time.
            pControls->RefreshIndexes();
            pBar->OnControlsChanged();
        }
    }
    return TRUE;
}

namespace {

using tavrin::commandbars::GenerateCommandBarList;

// Declared ahead because it and AddPopupsOf call each other.
void AddBarAndPopups(CXTPCommandBar* pBar, CXTPCommandBarList& list, CXTPCommandBarsPropExchangeParam& param);

void AddPopupsOf(CXTPControls* pControls, CXTPCommandBarList& list, CXTPCommandBarsPropExchangeParam& param)
{
    if (!pControls)
        return;
    for (int i = 0; i < pControls->GetCount(); ++i) {
        CXTPControl* pControl = pControls->GetAt(i);
        // Temporary controls are skipped, matching CXTPControls::DoPropExchange, which does not
        // store them.
        if (!pControl->IsTemporary())
            if (CXTPCommandBar* pPopup = pControl->GetCommandBar())
                AddBarAndPopups(pPopup, list, param);
    }
}

void AddBarAndPopups(CXTPCommandBar* pBar, CXTPCommandBarList& list, CXTPCommandBarsPropExchangeParam& param)
{
    // A bar already listed stops the recursion, so a popup reached from several controls, or
    // through a cycle, is visited once.
    if (!list.Add(pBar))
        return;
    if (!pBar->IsKindOf(RUNTIME_CLASS(CXTPToolBar)))
        pBar->SetBarID(param.nNextPopupBarID++);
    AddPopupsOf(pBar->GetControls(), list, param);
    // Popups reached only through the reference copy are listed too, so their links survive a
    // reload.
    if (param.bSaveOriginalControls && pBar->GetControls())
        AddPopupsOf(pBar->GetControls()->GetOriginalControls(), list, param);
    if (auto* pMenuBar = DYNAMIC_DOWNCAST(CXTPMenuBar, pBar))
        for (const auto& entry : pMenuBar->GetMenuCache())
            AddPopupsOf(entry.second, list, param);
}

// The popup bars a loaded control set opens; FALSE when one of them is on
// the path already, which would make a popup contain itself.
struct LinkWalk {
    CXTPCommandBarList& list;
    // The chain of bars now being linked, outermost first; a bar met again on it is a cycle.
    std::vector<CXTPCommandBar*> path;
    // Bars whose links are all made and lead to no cycle.
    std::set<CXTPCommandBar*> done;
};

BOOL LinkControls(CXTPControls* pControls, LinkWalk& walk);

BOOL LinkBar(CXTPCommandBar* pBar, LinkWalk& walk)
{
    // A finished bar is not walked again, so a popup shared by many controls costs one walk.
    if (walk.done.count(pBar))
        return TRUE;
    if (std::find(walk.path.begin(), walk.path.end(), pBar) != walk.path.end())
        return FALSE;
    walk.path.push_back(pBar);
    // The reference copy and the cached menus are linked only while no cycle has been found.
    BOOL bResult = LinkControls(pBar->GetControls(), walk);
    if (bResult && pBar->GetControls())
        bResult = LinkControls(pBar->GetControls()->GetOriginalControls(), walk);
    if (auto* pMenuBar = DYNAMIC_DOWNCAST(CXTPMenuBar, pBar))
        for (const auto& entry : pMenuBar->GetMenuCache())
            if (bResult)
                bResult = LinkControls(entry.second, walk);
    // The bar leaves the path before it is marked done, whether or not its links succeeded.
    walk.path.pop_back();
    if (bResult)
        walk.done.insert(pBar);
    return bResult;
}

BOOL LinkControls(CXTPControls* pControls, LinkWalk& walk)
{
    CXTPCommandBarList& list = walk.list;
    std::vector<CXTPCommandBar*>& path = walk.path;
    if (!pControls)
        return TRUE;
    for (int i = 0; i < pControls->GetCount(); ++i) {
        auto* pPopup = DYNAMIC_DOWNCAST(CXTPControlPopup, pControls->GetAt(i));
        if (!pPopup)
            continue;
        // The pending id is used once and cleared, so a second walk over the same controls keeps
        // the link already made.
        if (pPopup->m_nPendingBarID) {
            CXTPCommandBar* pBar = list.FindBar(pPopup->m_nPendingBarID);
            pPopup->m_nPendingBarID = 0;
            // A popup naming a bar on the current path, such as bar A's popup naming A's own id,
            // fails the walk; an id FindBar does not know leaves the popup with no bar.
            if (pBar && std::find(path.begin(), path.end(), pBar) != path.end())
                return FALSE;
            pPopup->SetCommandBar(pBar);
        }
        // Links made earlier are followed too, so cycles through already linked popups are also
        // caught.
        if (CXTPCommandBar* pBar = pPopup->GetCommandBar())
            if (!LinkBar(pBar, walk))
                return FALSE;
    }
    return TRUE;
}

// Drops every popup link of the loaded bars, so the bars can be released.
void UnlinkControls(CXTPControls* pControls)
{
    if (!pControls)
        return;
    for (int i = 0; i < pControls->GetCount(); ++i)
        if (auto* pPopup = DYNAMIC_DOWNCAST(CXTPControlPopup, pControls->GetAt(i)))
            pPopup->SetCommandBar(nullptr);
    // Recurses down the chain of reference copies until one is null; popup bars are not followed,
    // since the caller visits every listed bar.
    UnlinkControls(pControls->GetOriginalControls());
}

} // namespace

void tavrin::commandbars::GenerateCommandBarList(CXTPCommandBars* pCommandBars, CXTPCommandBarList& list,
                                                 CXTPCommandBarsPropExchangeParam& param)
{
    // Reset on every call, so each save numbers its popups from the same start.
    param.nNextPopupBarID = 0x1000000;
    for (int i = 0; i < pCommandBars->GetCount(); ++i) {
        CXTPCommandBar* pBar = pCommandBars->GetAt(i);
        auto* pToolBar = DYNAMIC_DOWNCAST(CXTPToolBar, pBar);
        // In customised-only mode only built-in toolbars can be left out; other bars are always
        // listed.
        if (param.bSaveOnlyCustomized && pToolBar && pToolBar->IsBuiltIn()) {
            if (!pBar->IsCustomizable())
                continue;
            // A menu bar with menus of other document types is always saved.
            auto* pMenuBar = DYNAMIC_DOWNCAST(CXTPMenuBar, pBar);
            // Refreshed first so the emptiness test sees the current menus.
            if (pMenuBar)
                pMenuBar->RefreshMenuCache();
            if (pMenuBar && !pMenuBar->GetMenuCache().empty()) {
                AddBarAndPopups(pBar, list, param);
                continue;
            }
            CXTPControls* pControls = pBar->GetControls();
            // A bar without a reference copy counts as changed and is listed.
            if (pControls && pControls->GetOriginalControls() && pControls->GetOriginalControls()->Compare(pControls))
                continue; // unchanged
        }
        AddBarAndPopups(pBar, list, param);
    }
}

BOOL tavrin::commandbars::RestoreCommandBarLinks(CXTPCommandBarList& list)
{
    LinkWalk walk{list, {}, {}};
    for (int i = 0; i < list.GetCount(); ++i) {
        // On the first failure every popup link of every listed bar is cleared, links made before
        // the failure included, so no loaded bar keeps another alive and releasing the list can
        // free them all.
        if (!LinkBar(list.GetAt(i), walk)) {
            for (int j = 0; j < list.GetCount(); ++j) {
                if (list.GetAt(j)->GetControls())
                    UnlinkControls(list.GetAt(j)->GetControls());
                if (auto* pMenuBar = DYNAMIC_DOWNCAST(CXTPMenuBar, list.GetAt(j)))
                    for (const auto& entry : pMenuBar->GetMenuCache())
                        UnlinkControls(entry.second);
            }
            return FALSE;
        }
    }
    return TRUE;
}

void tavrin::commandbars::RestoreCommandBarList(CXTPCommandBars* pCommandBars, CXTPCommandBarList& list,
                                                BOOL bSilent)
{
    for (int i = 0; i < list.GetCount(); ++i) {
        // Only toolbars are merged; loaded popup bars are reached through the links made before.
        auto* pLoaded = DYNAMIC_DOWNCAST(CXTPToolBar, list.GetAt(i));
        if (!pLoaded)
            continue;
        // Loaded and existing toolbars are matched by bar id.
        auto* pExisting = DYNAMIC_DOWNCAST(CXTPToolBar, pCommandBars->GetToolBar(pLoaded->GetBarID()));
        if (!pExisting) {
            // A toolbar the program did not make is added as loaded.
            pCommandBars->AddLoadedToolBar(pLoaded);
            continue;
        }
        CXTPControls* pOld = pExisting->GetControls();
        CXTPControls* pNew = pLoaded->GetControls();
        if (!pOld || !pNew)
            continue;
        CXTPControls* pOldOriginal = pOld->GetOriginalControls();
        CXTPControls* pNewOriginal = pNew->GetOriginalControls();
        // The question is asked only when both reference copies exist, differ and bSilent is off;
        // otherwise the loaded controls replace the existing ones.
        if (pOldOriginal && pNewOriginal && !pOldOriginal->Compare(pNewOriginal) && !bSilent) {
            CString strFormat, strMessage;
            XTPGetResourceManager()->LoadString(&strFormat, XTP_IDS_CONFIRM_UPDATE);
            strMessage.Format(strFormat, static_cast<LPCTSTR>(pExisting->GetTitle()));
            CWnd* pSite = pCommandBars->GetSite();
            // Yes keeps the program's new bar.
            if (::MessageBoxA(pSite ? pSite->GetSafeHwnd() : nullptr, strMessage, nullptr,
                              MB_YESNO | MB_ICONQUESTION) == IDYES)
                continue;
        }
        // The loaded controls, with the program's own reference copy.
        CXTPControls* pCopy = pNew->Duplicate(FALSE);
        // The existing reference copy becomes shared with pCopy, so a reference is added before
        // SetOriginalControls, which releases whatever copy pCopy held before.
        if (pOldOriginal)
            pOldOriginal->InternalAddRef();
        pCopy->SetOriginalControls(pOldOriginal);
        pCopy->SetCommandBars(pCommandBars);
        // The existing bar object stays; only its controls are replaced.
        pExisting->SetControls(pCopy);
        // The menus of other document types go with the menu bar's controls.
        auto* pLoadedMenuBar = DYNAMIC_DOWNCAST(CXTPMenuBar, pLoaded);
        auto* pMenuBar = DYNAMIC_DOWNCAST(CXTPMenuBar, pExisting);
        if (pLoadedMenuBar && pMenuBar)
            for (const auto& [nID, pControls] : pLoadedMenuBar->GetMenuCache()) {
                CXTPControls* pMenu = pControls->Duplicate(TRUE);
                pMenu->SetCommandBars(pCommandBars);
                // Each loaded menu replaces the cached menu with the same resource id.
                pMenuBar->SetCachedMenu(nID, pMenu);
            }
        // One notification after the controls and the menus are both in place.
        pExisting->OnControlsChanged();
    }
}
