/*
 * Keeps the ordered controls of one command bar, with one reference held per control, and lays
 * them out. Insertions are followed by RefreshIndexes or InsertAndIndex, which number the
 * controls, point them back at this list and its parent bar, and notify the parent through
 * OnControlsChanged. Removals clear those links before the reference is released. Controls are
 * built by type in Add and from menus in LoadMenu and AddMenuItem, where the site window may
 * supply or alter each one. Popups receive a bar from CreatePopup. A deep snapshot in
 * m_pOriginalControls lets IsChanged compare the list with its initial set. The layout methods
 * wrap controls into rows, size the bar and, on commit, write rectangles back to the controls.
 */
#include "toolkit/commandbars/controls/XTPControls.h"

#include "platform/mfc/FrameWnd.h"
#include "platform/mfc/Menu.h"
#include "platform/mfc/Wnd.h"
#include "toolkit/commandbars/bars/XTPCommandBar.h"
#include "toolkit/commandbars/bars/XTPCommandBars.h"
#include "toolkit/commandbars/controls/XTPControl.h"
#include "toolkit/commandbars/controls/XTPControlButton.h"
#include "toolkit/commandbars/controls/XTPControlComboBox.h"
#include "toolkit/commandbars/controls/XTPControlCustom.h"
#include "toolkit/commandbars/controls/XTPControlEdit.h"
#include "toolkit/commandbars/controls/XTPControlExt.h"
#include "toolkit/commandbars/controls/XTPControlPopup.h"
#include "toolkit/commandbars/themes/XTPPaintManager.h"
#include "toolkit/commandbars/bars/XTPPopupBar.h"
#include "toolkit/commandbars/services/XTPResourceManager.h"

#include <algorithm>
#include <climits>

IMPLEMENT_DYNCREATE(CXTPControls, CCmdTarget)

namespace {

// A gap with a group line between two controls.
constexpr int kGroupGap = 6;

// A button of the menu builder or the factory, by its command id.
CXTPControl* CreateButton(int nId, const CString& strCaption, BOOL bMenu)
{
    // Certain command ids get a list control instead of a plain button. The recent-file list comes
    // from XTP_ID_FILE_MRU outside menus and XTP_ID_MENU_MRU_FILE1 inside them. OLE items appear
    // only in a menu whose caption is the marker text. Every other id gives a plain
    // CXTPControlButton.
    switch (nId) {
    case XTP_ID_WINDOWLIST:
        return new CXTPControlWindowList;
    case XTP_ID_WORKSPACE_ACTIONS:
        return new CXTPControlWorkspaceActions;
    case XTP_ID_TOOLBARLIST:
        return new CXTPControlToolbars;
    case XTP_ID_FILE_MRU:
        if (!bMenu)
            return new CXTPControlRecentFileList;
        break;
    case XTP_ID_MENU_MRU_FILE1:
        if (bMenu)
            return new CXTPControlRecentFileList;
        break;
    case XTP_ID_OLE_VERB_FIRST:
        if (bMenu && strCaption == "<<OLE VERBS GO HERE>>")
            return new CXTPControlOleItems;
        break;
    default:
        break;
    }
    return new CXTPControlButton;
}

} // namespace

CXTPControls::CXTPControls() = default;

CXTPControls::~CXTPControls()
{
    // Each control's reference is dropped before the snapshot's.
    RemoveAll();
    if (m_pOriginalControls)
        m_pOriginalControls->InternalRelease();
}

CWnd* CXTPControls::FindSite() const
{
    // The window asked to supply bars and controls is tried in turn: the command bars' site, then
    // the parent's command target, then the parent's site. The result is null when there is no
    // command bars site and no parent.
    CXTPCommandBars* pCommandBars = GetCommandBars();
    if (pCommandBars && pCommandBars->GetSite())
        return pCommandBars->GetSite();
    if (!m_pParent)
        return nullptr;
    if (CWnd* pTarget = m_pParent->GetCommandTarget())
        return pTarget;
    return m_pParent->GetSite();
}

void CXTPControls::InsertAt(CXTPControl* pControl, int nBefore)
{
    // Any out-of-range index, -1 included, appends. Indexes and back-links are not touched here,
    // so the callers in this file follow with RefreshIndexes.
    if (nBefore < 0 || nBefore >= GetCount())
        m_arrControls.push_back(pControl);
    else
        m_arrControls.insert(m_arrControls.begin() + nBefore, pControl);
}

void CXTPControls::InsertAndIndex(CXTPControl* pControl, int nBefore)
{
    // An insertion in the middle shifts every later control, so all indexes are renumbered.
    if (nBefore >= 0 && nBefore < GetCount()) {
        InsertAt(pControl, nBefore);
        RefreshIndexes();
        return;
    }
    // Appended: only the new control's index changes, so long lists fill in linear time.
    m_arrControls.push_back(pControl);
    pControl->SetIndex(GetCount() - 1);
    pControl->SetControls(this);
    pControl->SetParent(m_pParent);
    if (m_pParent)
        m_pParent->OnControlsChanged();
}

void CXTPControls::Rearrange(std::vector<CXTPControl*> arrControls)
{
    // Sorting a copy of the new list lets each old control be found by binary search, avoiding a
    // nested scan. Controls missing from arrControls lose their links and this list's reference.
    // Controls added here get no extra reference.
    std::vector<CXTPControl*> sorted(arrControls);
    std::sort(sorted.begin(), sorted.end());
    std::vector<CXTPControl*> dropped;
    for (CXTPControl* pControl : m_arrControls)
        if (!std::binary_search(sorted.begin(), sorted.end(), pControl))
            dropped.push_back(pControl);
    m_arrControls.swap(arrControls);
    for (CXTPControl* pControl : dropped) {
        pControl->SetControls(nullptr);
        pControl->SetParent(nullptr);
        pControl->InternalRelease();
    }
    // Controls new to the list get their index, list and parent here.
    RefreshIndexes();
}

CXTPPopupBar* CXTPControls::CreatePopupBarFor(LPCTSTR lpszTitle, UINT nID, BOOL bAskSite)
{
    // When asked, the site may supply the bar through WM_CREATE_COMMAND_BAR. A result that is not
    // a popup bar is ignored, and the default popup bar is created instead.
    if (bAskSite) {
        if (CWnd* pSite = FindSite()) {
            CreateBarInfo info{};
            info.bPopup = TRUE;
            info.lpcstrCaption = lpszTitle;
            info.nID = nID;
            if (pSite->SendMessage(WM_CREATE_COMMAND_BAR, 0, reinterpret_cast<LPARAM>(&info)) &&
                info.pCommandBar) {
                if (auto* pBar = DYNAMIC_DOWNCAST(CXTPPopupBar, info.pCommandBar)) {
                    // Its items find the site as the factory's bars do.
                    if (!pBar->m_pCommandBars)
                        pBar->SetCommandBars(GetCommandBars());
                    return pBar;
                }
            }
        }
    }
    return CXTPPopupBar::CreatePopupBar(GetCommandBars());
}

CXTPControl* CXTPControls::CreatePopup(int controlType, LPCTSTR lpszTitle, UINT nID, BOOL bAskSite, CMenu* pContent,
                                       BOOL bRemoveControls)
{
    CXTPControlPopup* pPopup = CXTPControlPopup::CreateControlPopup(controlType);
    CXTPPopupBar* pBar = CreatePopupBarFor(lpszTitle, nID, bAskSite);
    // The title is set even on a bar the site supplied; bRemoveControls is passed to the bar's
    // LoadMenu unchanged.
    pBar->SetTitle(lpszTitle);
    if (pContent)
        pBar->LoadMenu(pContent, bRemoveControls);
    // The control's reference is the only one left.
    pPopup->SetCommandBar(pBar);
    pBar->InternalRelease();
    return pPopup;
}

CXTPControl* CXTPControls::Add(int controlType, int nId, LPCTSTR lpszParameter, int nBefore, BOOL bTemporary)
{
    CXTPControl* pControl = nullptr;
    switch (controlType) {
    case xtpControlButton:
        pControl = CreateButton(nId, CString(), FALSE);
        pControl->SetID(nId);
        break;
    case xtpControlComboBox:
        pControl = new CXTPControlComboBox;
        pControl->SetID(nId);
        break;
    case xtpControlEdit:
        pControl = new CXTPControlEdit;
        pControl->SetID(nId);
        break;
    case xtpControlLabel:
        pControl = new CXTPControlLabel;
        pControl->SetID(nId);
        break;
    case xtpControlCustom:
        // Custom controls go through the pointer overload, which sets id, parameter and temporary
        // flag but not the type.
        return Add(new CXTPControlCustom, nId, lpszParameter, nBefore, bTemporary);
    case xtpControlPopup:
    case xtpControlButtonPopup:
    case xtpControlSplitButtonPopup: {
        CMenu menu;
        CMenu* pSubMenu = nullptr;
        CString strTitle;
        // A positive id names a menu resource: its first submenu becomes the content and the text
        // of its first item becomes the title. The site is asked for the bar only for such ids.
        if (nId >= 1 && XTPGetResourceManager()->LoadMenu(&menu, static_cast<UINT>(nId))) {
            pSubMenu = menu.GetSubMenu(0);
            menu.GetMenuString(0, strTitle, MF_BYPOSITION);
        }
        pControl = CreatePopup(controlType, strTitle, static_cast<UINT>(nId), nId >= 1, pSubMenu, TRUE);
        // A plain popup does not take nId as its own id; button and split-button popups do.
        if (controlType != xtpControlPopup)
            pControl->SetID(nId);
        break;
    }
    default:
        // No control exists for other types.
        return nullptr;
    }
    pControl->SetType(controlType);
    pControl->SetParameter(lpszParameter);
    pControl->SetTemporary(bTemporary);
    InsertAndIndex(pControl, nBefore);
    return pControl;
}

CXTPControl* CXTPControls::Add(CXTPControl* pControl, int nId, LPCTSTR lpszParameter, int nBefore, BOOL bTemporary)
{
    if (!pControl)
        return nullptr;
    pControl->SetParameter(lpszParameter);
    pControl->SetTemporary(bTemporary);
    pControl->SetID(nId);
    InsertAndIndex(pControl, nBefore);
    return pControl;
}

CXTPControl* CXTPControls::AddClone(CXTPControl* pControl, int nBefore, BOOL bRecursive)
{
    // A null control, or one whose Clone returns null, inserts nothing and returns null.
    CXTPControl* pClone = pControl ? pControl->Clone(bRecursive) : nullptr;
    if (!pClone)
        return nullptr;
    InsertAndIndex(pClone, nBefore);
    return pClone;
}

CXTPControl* CXTPControls::AddMenuItem(CMenu* pMenu, int nIndex)
{
    // Reads one item by position and offers it to the site through WM_CREATE_BAR_CONTROL. The site
    // may change the id, caption, type and style, or return the control itself; otherwise the
    // control is built here by type. An id of 0xFF00 makes no control, which LoadMenu treats as a
    // group break.
    CMenu* pSubMenu = pMenu->GetSubMenu(nIndex);
    int nID = static_cast<int>(pMenu->GetMenuItemID(nIndex));
    if (nID == 0xFF00)
        return nullptr;
    // With TRUE, GetMenuDefaultItem returns a position, which is compared with nIndex.
    const BOOL bDefault =
        static_cast<int>(::GetMenuDefaultItem(pMenu->m_hMenu, TRUE, GMDI_USEDISABLED)) == nIndex;
    CString strCaption;
    pMenu->GetMenuString(static_cast<UINT>(nIndex), strCaption, MF_BYPOSITION);
    // Items with a submenu start as plain popups.
    int controlType = pSubMenu ? xtpControlPopup : xtpControlButton;
    int buttonStyle = 0;

    CXTPControl* pControl = nullptr;
    if (CWnd* pSite = FindSite()) {
        CreateBarControlInfo info{nID, nullptr, FALSE, nIndex, pMenu, m_pParent, strCaption, controlType, 0};
        if (pSite->SendMessage(WM_CREATE_BAR_CONTROL, 0, reinterpret_cast<LPARAM>(&info))) {
            nID = info.nID;
            strCaption = info.strCaption;
            controlType = info.controlType;
            buttonStyle = info.buttonStyle;
            pControl = info.pControl;
        }
    }

    if (!pControl) {
        switch (controlType) {
        case xtpControlButton:
            pControl = CreateButton(nID, strCaption, TRUE);
            break;
        case xtpControlComboBox:
            pControl = new CXTPControlComboBox;
            break;
        case xtpControlEdit:
            pControl = new CXTPControlEdit;
            break;
        case xtpControlPopup:
        case xtpControlButtonPopup:
        case xtpControlSplitButtonPopup: {
            CString strTitle = strCaption;
            CXTPPaintManager::StripMnemonics(strTitle);
            CMenu menu;
            CMenu* pContent = pSubMenu;
            // When there is no submenu, a popup type chosen by the site takes its content from the
            // menu resource with the item's id, if that resource loads.
            if (!pContent && nID != 0 && XTPGetResourceManager()->LoadMenu(&menu, static_cast<UINT>(nID)))
                pContent = menu.GetSubMenu(0);
            // The bar's title has its mnemonic markers stripped, while the control's caption keeps
            // them.
            pControl = CreatePopup(controlType, strTitle, static_cast<UINT>(nID), TRUE, pContent, FALSE);
            break;
        }
        default:
            return nullptr;
        }
        // Type and style are set only on controls built here; a control supplied by the site keeps
        // its own.
        pControl->SetType(controlType);
        pControl->SetStyle(buttonStyle);
    }

    // Id, caption and default flag apply to both the site's controls and those built here.
    pControl->SetID(nID);
    pControl->SetCaption(strCaption);
    pControl->SetDefaultItem(bDefault);
    InsertAt(pControl, -1);
    RefreshIndexes();
    return pControl;
}

BOOL CXTPControls::LoadMenu(CMenu* pMenu)
{
    // Appends one control per menu item and always returns TRUE. Separators, items with id 0 and
    // items that make no control each mark the next control as a group start, so several in a row
    // still give one group start.
    BOOL bBeginGroup = FALSE;
    for (int i = 0; i < static_cast<int>(pMenu->GetMenuItemCount()); ++i) {
        MENUITEMINFOA info{};
        info.cbSize = sizeof(info);
        info.fMask = MIIM_STATE | MIIM_TYPE;
        pMenu->GetMenuItemInfo(static_cast<UINT>(i), &info, TRUE);
        if ((info.fType & MFT_SEPARATOR) || pMenu->GetMenuItemID(i) == 0) {
            bBeginGroup = TRUE;
            continue;
        }
        CXTPControl* pControl = AddMenuItem(pMenu, i);
        if (!pControl) {
            // A placeholder stands for a group of its own.
            bBeginGroup = TRUE;
            continue;
        }
        if (bBeginGroup) {
            pControl->SetBeginGroup(TRUE);
            bBeginGroup = FALSE;
        }
        // Checked and disabled states carry over from the menu; the parent is redrawn only when
        // checking actually changes the state.
        if ((info.fState & MFS_CHECKED) && !pControl->GetChecked()) {
            pControl->SetChecked(TRUE);
            pControl->RedrawParent();
        }
        if (info.fState & MFS_DISABLED)
            pControl->SetEnabled(FALSE);
    }
    return TRUE;
}

void CXTPControls::Remove(CXTPControl* pControl)
{
    if (!pControl)
        return;
    // A pointer not in the list is ignored.
    auto it = std::find(m_arrControls.begin(), m_arrControls.end(), pControl);
    if (it == m_arrControls.end())
        return;
    // A selected control clears the parent's selection first, so the parent is not left selecting
    // a removed control.
    if (pControl->GetSelected() && m_pParent)
        m_pParent->SetSelected(-1);
    m_arrControls.erase(it);
    pControl->SetControls(nullptr);
    pControl->SetParent(nullptr);
    // The list's reference is released last, after the links are cleared.
    pControl->InternalRelease();
    RefreshIndexes();
}

void CXTPControls::Remove(int nIndex)
{
    Remove(GetAt(nIndex));
}

void CXTPControls::RemoveAll()
{
    // The list is swapped out first, so the member vector is already empty while controls are
    // released. The parent is notified only if something was removed.
    std::vector<CXTPControl*> controls;
    controls.swap(m_arrControls);
    for (CXTPControl* pControl : controls) {
        pControl->SetControls(nullptr);
        pControl->SetParent(nullptr);
        pControl->InternalRelease();
    }
    if (m_pParent && !controls.empty())
        m_pParent->OnControlsChanged();
}

CXTPControl* CXTPControls::GetAt(int nIndex) const
{
    // Out-of-range indexes give null, so Remove(int) and GetNextControl can pass any index.
    return nIndex >= 0 && nIndex < GetCount() ? m_arrControls[static_cast<size_t>(nIndex)] : nullptr;
}

void CXTPControls::GetNextControl(CXTPControl*& pControl) const
{
    // Advances pControl by its stored index; the result is null after the last control or when
    // pControl is null.
    pControl = pControl ? GetAt(pControl->GetIndex() + 1) : nullptr;
}

CXTPControl* CXTPControls::FindControl(int nId) const
{
    // An id of -1 matches the first control, or null for an empty list.
    for (CXTPControl* pControl : m_arrControls)
        if (nId == -1 || pControl->GetID() == nId)
            return pControl;
    return nullptr;
}

CXTPControl* CXTPControls::HitTest(CPoint point) const
{
    // Only controls with no hide flags can be hit, and the first one in list order wins.
    for (CXTPControl* pControl : m_arrControls)
        if (pControl->GetHideFlags() == 0 && pControl->GetRect().PtInRect(point))
            return pControl;
    return nullptr;
}

int CXTPControls::GetNext(int nIndex, int nDirection, BOOL bKeyboard, BOOL bSkipTemporary,
                          BOOL bSkipCollapsed) const
{
    // Steps from nIndex by nDirection to the next control that is neither hidden nor skipped for
    // focus or temporariness, wrapping once. Scroll hiding is always ignored, and expand hiding
    // too unless bSkipCollapsed is set. From -1 there is no wrap: forward starts at 0, backward at
    // the last control, and running off the end gives -1.
    const int nCount = GetCount();
    if (nCount == 0)
        return -1;
    const DWORD dwIgnored = bSkipCollapsed ? xtpHideScroll : (xtpHideScroll | xtpHideExpand);
    int nNext = (nIndex == -1 && nDirection == -1) ? nCount - 1 : nIndex + nDirection;
    BOOL bWrapped = FALSE;
    for (;;) {
        // Coming back to nIndex returns it even if it would be skipped. For example, with five
        // controls, going forward from 4 reaches 5, wraps to 0, and returns 4 if 0 to 3 are all
        // skipped.
        if (nNext == nIndex)
            return nNext;
        if (nNext >= nCount || nNext < 0) {
            if (nIndex == -1 || bWrapped)
                return -1;
            bWrapped = TRUE;
            nNext = nNext < 0 ? nCount - 1 : 0;
            continue;
        }
        const CXTPControl* pControl = m_arrControls[static_cast<size_t>(nNext)];
        const BOOL bSkip = (pControl->GetHideFlags() & ~dwIgnored) != 0 ||
                           (bKeyboard && (pControl->GetFlags() & xtpFlagSkipFocus)) ||
                           (bSkipTemporary && pControl->IsTemporary());
        if (!bSkip)
            return nNext;
        nNext += nDirection;
    }
}

int CXTPControls::GetVisibleCount(BOOL bStrict) const
{
    int nCount = 0;
    for (const CXTPControl* pControl : m_arrControls) {
        const DWORD dwHide = pControl->GetHideFlags();
        // A control hidden only by wrapping still counts unless bStrict is set.
        if (dwHide == 0 || (!bStrict && dwHide == xtpHideWrap))
            ++nCount;
    }
    return nCount;
}

void CXTPControls::SetParent(CXTPCommandBar* pParent)
{
    m_pParent = pParent;
    // Renumbering passes the new parent to every control and notifies that parent.
    if (!m_arrControls.empty())
        RefreshIndexes();
}

void CXTPControls::RefreshIndexes()
{
    for (size_t i = 0; i < m_arrControls.size(); ++i) {
        CXTPControl* pControl = m_arrControls[i];
        pControl->SetIndex(static_cast<int>(i));
        pControl->SetControls(this);
        pControl->SetParent(m_pParent);
    }
    if (m_pParent)
        m_pParent->OnControlsChanged();
}

CXTPCommandBars* CXTPControls::GetCommandBars() const
{
    // A list without a parent bar uses the command bars that Duplicate stored.
    return m_pParent ? m_pParent->GetCommandBars() : m_pCommandBars;
}

CXTPControls* CXTPControls::Duplicate(BOOL bRecursive)
{
    // The copy leaves out temporary controls, has no parent, and copies any snapshot deeply as
    // well.
    auto* pControls = new CXTPControls;
    pControls->m_pCommandBars = GetCommandBars();
    for (CXTPControl* pControl : m_arrControls) {
        if (pControl->IsTemporary())
            continue;
        if (CXTPControl* pClone = pControl->Clone(bRecursive))
            pControls->InsertAt(pClone, -1);
    }
    pControls->RefreshIndexes();
    if (m_pOriginalControls)
        pControls->m_pOriginalControls = m_pOriginalControls->Duplicate(TRUE);
    return pControls;
}

void CXTPControls::CreateInitialControls()
{
    // A deep copy becomes the baseline for IsChanged, replacing any earlier one.
    CXTPControls* pInitial = Duplicate(TRUE);
    if (m_pOriginalControls)
        m_pOriginalControls->InternalRelease();
    m_pOriginalControls = pInitial;
}

BOOL CXTPControls::Compare(const CXTPControls* pOther) const
{
    if (!pOther)
        return FALSE;
    // Temporary controls are ignored on both sides; the rest must match in count and pairwise in
    // order.
    std::vector<CXTPControl*> mine, theirs;
    for (CXTPControl* pControl : m_arrControls)
        if (!pControl->IsTemporary())
            mine.push_back(pControl);
    for (CXTPControl* pControl : pOther->m_arrControls)
        if (!pControl->IsTemporary())
            theirs.push_back(pControl);
    if (mine.size() != theirs.size())
        return FALSE;
    for (size_t i = 0; i < mine.size(); ++i)
        if (!mine[i]->Compare(theirs[i]))
            return FALSE;
    return TRUE;
}

BOOL CXTPControls::IsChanged() const
{
    // With no baseline the list always counts as changed.
    return !m_pOriginalControls || !Compare(m_pOriginalControls);
}

// Layout --------------------------------------------------------------------

int CXTPControls::WrapToolBar(std::vector<LayoutEntry>& entries, int nWidth, DWORD& dwMode) const
{
    // Marks row breaks for a length nWidth along the bar and returns the row count. Width runs
    // over cx, or cy when docked vertically. A group start adds kGroupGap except at the start of a
    // row.
    const BOOL bVert = (dwMode & LM_VERTDOCK) != 0;
    // Flags from an earlier pass are cleared, so SizeToolBar can call this repeatedly with
    // different widths.
    for (LayoutEntry& e : entries)
        e.bWrap = e.bHide = FALSE;
    auto extent = [&](const LayoutEntry& e) { return bVert ? e.szControl.cy : e.szControl.cx; };

    int nRows = 0;
    int x = 0;
    int nRowStart = -1;
    const int nCount = static_cast<int>(entries.size());
    for (int i = 0; i < nCount; ++i) {
        LayoutEntry& e = entries[static_cast<size_t>(i)];
        if (!e.bVisible)
            continue;
        const BOOL bFirst = nRowStart == -1;
        if (bFirst)
            nRowStart = i;
        x += extent(e) + ((e.bBeginGroup && !bFirst && i != nRowStart) ? kGroupGap : 0);
        // The first control of a row never wraps, even when it is wider than nWidth. With nWidth
        // 0, every visible control of nonzero size starts its own row.
        if (x <= nWidth || i == nRowStart)
            continue;
        // With LM_HIDEWRAP the first overflow ends the layout. The overflowing control, the
        // keep-with-next controls just before it in the row, and everything after are all hidden.
        // The row's first control is never hidden.
        if ((dwMode & LM_HIDEWRAP) && !bFirst) {
            // Controls kept with this one go along, unless the row would be left empty.
            int nFirstHidden = i;
            for (int j = i - 1; j > nRowStart; --j) {
                const LayoutEntry& c = entries[static_cast<size_t>(j)];
                if (!c.bVisible)
                    continue;
                if (!c.bKeepWithNext)
                    break;
                nFirstHidden = j;
            }
            for (int j = nFirstHidden; j < nCount; ++j)
                entries[static_cast<size_t>(j)].bHide = TRUE;
            dwMode |= LM_STRETCH;
            return nRows + 1;
        }
        // Break before the nearest group start of this row, else here.
        int nBreak = i;
        // For example, widths 30, 30 (group start) and 30 with nWidth 70: the third overflows at
        // 96, the break moves back to the second control, and the new row holds the second and
        // third.
        for (int j = i; j > nRowStart; --j) {
            const LayoutEntry& c = entries[static_cast<size_t>(j)];
            if (c.bVisible && c.bBeginGroup) {
                nBreak = j;
                break;
            }
        }
        entries[static_cast<size_t>(nBreak)].bWrap = TRUE;
        nRowStart = nBreak;
        x = extent(entries[static_cast<size_t>(nBreak)]);
        i = nBreak;
        if (!(dwMode & LM_HIDEWRAP))
            dwMode |= LM_STRETCH;
        ++nRows;
    }
    return nRows + 1;
}

// Places each visible, unhidden entry from the wrap flags and returns the bounding size.
// Horizontally, rows run rightward and stack down by the tallest control. Vertically, columns run
// down and stack leftward from x 0, so rectangles have negative x. For example, 20x22 then 30x22
// with a group start give (0,0,20,22) and (26,0,56,22), size 56x22.
CSize CXTPControls::CalcSize(std::vector<LayoutEntry>& entries, BOOL bVert) const
{
    CSize sz(0, 0);
    int x = 0, y = 0, nLine = 0;
    BOOL bFirst = TRUE;
    for (LayoutEntry& e : entries) {
        if (!e.bVisible || e.bHide)
            continue;
        const int cx = e.szControl.cx, cy = e.szControl.cy;
        if (bVert) {
            if (e.bWrap && !bFirst) {
                x -= nLine + (e.bBeginGroup ? kGroupGap : 0);
                y = 0;
                nLine = 0;
            } else if (e.bBeginGroup && !bFirst) {
                y += kGroupGap;
            }
            e.rcControl = CRect(x - cx, y, x, y + cy);
            y += cy;
            nLine = std::max(nLine, static_cast<int>(cx));
            sz.cx = std::max(sz.cx, static_cast<LONG>(-e.rcControl.left));
            sz.cy = std::max(sz.cy, e.rcControl.bottom);
        } else {
            if (e.bWrap && !bFirst) {
                y += nLine + (e.bBeginGroup ? kGroupGap : 0);
                x = 0;
                nLine = 0;
            } else if (e.bBeginGroup && !bFirst) {
                x += kGroupGap;
            }
            e.rcControl = CRect(x, y, x + cx, y + cy);
            x += cx;
            nLine = std::max(nLine, static_cast<int>(cy));
            sz.cx = std::max(sz.cx, e.rcControl.right);
            sz.cy = std::max(sz.cy, e.rcControl.bottom);
        }
        bFirst = FALSE;
    }
    return sz;
}

// Wraps a floating bar. With LM_LENGTHY the length is a height: widths between the fully wrapped
// and the unwrapped layouts are bisected to find one whose height equals nLength, or else the
// narrowest tried width whose height is below it. Otherwise the length is a width that fixes the
// row count.
void CXTPControls::SizeToolBar(std::vector<LayoutEntry>& entries, int nLength, DWORD dwMode) const
{
    DWORD dwWrapMode = dwMode;
    if (dwMode & LM_LENGTHY) {
        // The narrowest wrapping whose height fits the length.
        WrapToolBar(entries, 0, dwWrapMode);
        CSize szMin = CalcSize(entries, FALSE);
        WrapToolBar(entries, 32767, dwWrapMode);
        CSize szMax = CalcSize(entries, FALSE);
        // The bisection stops when the bounds meet; comparing whole sizes catches a midpoint that
        // repeats a bound and would loop forever.
        while (szMin.cx < szMax.cx) {
            const int nMid = (szMin.cx + szMax.cx) / 2;
            WrapToolBar(entries, nMid, dwWrapMode);
            const CSize szMid = CalcSize(entries, FALSE);
            if (nLength < szMid.cy) {
                if (szMin == szMid) {
                    WrapToolBar(entries, szMax.cx, dwWrapMode);
                    return;
                }
                szMin = szMid;
            } else if (nLength > szMid.cy) {
                if (szMax == szMid)
                    break;
                szMax = szMid;
            } else {
                return;
            }
        }
        WrapToolBar(entries, szMax.cx, dwWrapMode);
        return;
    }
    // The smallest width that keeps the rows the length gives.
    int nMax = nLength;
    // For example, if nLength 100 gives 3 rows, widths from 0 to 100 are halved until the
    // narrowest one still giving 3 rows remains.
    const int nTarget = WrapToolBar(entries, nMax, dwWrapMode);
    int nMin = 0;
    int nCurrent = WrapToolBar(entries, nMin, dwWrapMode);
    if (nCurrent != nTarget) {
        while (nMin < nMax) {
            const int nMid = (nMin + nMax) / 2;
            nCurrent = WrapToolBar(entries, nMid, dwWrapMode);
            if (nCurrent == nTarget) {
                nMax = nMid;
            } else {
                if (nMin == nMid) {
                    WrapToolBar(entries, nMax, dwWrapMode);
                    break;
                }
                nMin = nMid;
            }
        }
    }
    // The last bisection step may have tried another width, so wrapping again at the width
    // actually used leaves flags that match the final layout.
    const CSize sz = CalcSize(entries, FALSE);
    WrapToolBar(entries, sz.cx, dwWrapMode);
}

// Moves the trailing right-aligned controls to the end of the last row and widens stretched
// controls to fill their rows. Entries and m_arrControls share indexes, because CalcDynamicSize
// builds one entry per control in order.
void CXTPControls::AdjustStretched(std::vector<LayoutEntry>& entries, CSize sz, const CRect& rcBorder,
                                   BOOL bVert) const
{
    const int nCount = static_cast<int>(entries.size());
    auto placed = [&](int i) {
        const LayoutEntry& e = entries[static_cast<size_t>(i)];
        return e.bVisible && !e.bHide;
    };
    auto flags = [&](int i) { return m_arrControls[static_cast<size_t>(i)]->GetFlags(); };
    auto lead = [&](const CRect& rc) { return bVert ? rc.top : rc.left; };
    auto trail = [&](const CRect& rc) { return bVert ? rc.bottom : rc.right; };
    auto move = [&](CRect& rc, int d) { bVert ? rc.OffsetRect(0, d) : rc.OffsetRect(d, 0); };

    const int nEnd = bVert ? rcBorder.top + sz.cy : rcBorder.left + sz.cx;
    const int nLeadBorder = bVert ? rcBorder.top : rcBorder.left;

    // Right-aligned controls at the end of the last row.
    int nRightStart = nEnd;
    int nFirstRight = nCount;
    // The run of right-aligned controls is walked back from the end. It stops at a control without
    // the flag, or when the next control would pass the leading border.
    for (int i = nCount - 1; i >= 0; --i) {
        if (!placed(i))
            continue;
        if (!(flags(i) & xtpFlagRightAlign))
            break;
        LayoutEntry& e = entries[static_cast<size_t>(i)];
        const int nStart = nRightStart - (trail(e.rcControl) - lead(e.rcControl));
        if (nStart < nLeadBorder)
            break;
        move(e.rcControl, nStart - lead(e.rcControl));
        nRightStart = nStart;
        nFirstRight = i;
        // A right-aligned control that starts its row ends the run, so the run stays on the last
        // row.
        if (e.bWrap)
            break;
    }

    // Rows, each from its first placed entry (before the right-aligned ones).
    std::vector<std::pair<int, int>> rows;
    for (int i = 0; i < nFirstRight; ++i) {
        if (!placed(i))
            continue;
        if (rows.empty() || entries[static_cast<size_t>(i)].bWrap)
            rows.push_back({i, i});
        rows.back().second = i;
    }
    for (size_t r = rows.size(); r-- > 0;) {
        const int nFirst = rows[r].first, nLast = rows[r].second;
        // The last row ends where the right-aligned controls begin; every other row ends at the
        // bar's full length.
        const int nRowEnd = (r + 1 == rows.size()) ? nRightStart : nEnd;
        int nUsed = -1, nStretched = 0;
        for (int i = nFirst; i <= nLast; ++i) {
            if (!placed(i))
                continue;
            if (!(flags(i) & xtpFlagRightAlign))
                nUsed = trail(entries[static_cast<size_t>(i)].rcControl);
            if (flags(i) & xtpFlagControlStretched)
                ++nStretched;
        }
        const int nFree = nRowEnd - nUsed;
        // Rows with no free space, no stretched control, or only right-aligned controls stay as
        // placed.
        if (nUsed < 0 || nFree <= 0 || nStretched == 0)
            continue;
        int nGiven = 0;
        for (int i = nFirst; i <= nLast; ++i) {
            if (!placed(i))
                continue;
            LayoutEntry& e = entries[static_cast<size_t>(i)];
            move(e.rcControl, nGiven);
            if (flags(i) & xtpFlagControlStretched) {
                // Each stretched control takes an even share of what is left, and later controls
                // shift by what earlier ones took. For example, 25 free pixels over two stretched
                // controls give 12, then 13.
                const int nShare = (nFree - nGiven) / nStretched--;
                (bVert ? e.rcControl.bottom : e.rcControl.right) += nShare;
                nGiven += nShare;
            }
        }
    }
}

// Returns the bar size, borders included, for a length and a set of LM_ mode flags. Each control
// first updates itself for the mode. Entries are then built from the sizes of visible controls
// (those hidden by wrapping count as visible), wrapped, measured and widened. With LM_COMMIT, the
// layout is also stored in the controls.
CSize CXTPControls::CalcDynamicSize(CDC* pDC, int nLength, DWORD dwMode, const CRect& rcBorder, int nWidth)
{
    for (int i = GetCount() - 1; i >= 0; --i)
        m_arrControls[static_cast<size_t>(i)]->OnCalcDynamicSize(dwMode);

    // With nothing visible, a fixed minimum plus borders is returned, widened across the docking
    // direction to nWidth.
    if (GetVisibleCount(FALSE) == 0) {
        CSize sz(rcBorder.left + rcBorder.right + 23, rcBorder.top + rcBorder.bottom + 22);
        if (dwMode & LM_HORZDOCK)
            sz.cy = std::max(sz.cy, static_cast<LONG>(nWidth));
        else
            sz.cx = std::max(sz.cx, static_cast<LONG>(nWidth));
        return sz;
    }

    const BOOL bVert = (dwMode & LM_VERTDOCK) != 0;
    std::vector<LayoutEntry> entries;
    entries.reserve(m_arrControls.size());
    for (CXTPControl* pControl : m_arrControls) {
        const DWORD dwHide = pControl->GetHideFlags();
        const BOOL bVisible = dwHide == 0 || dwHide == xtpHideWrap;
        entries.push_back({pControl->GetRect(), CRect(0, 0, 0, 0), bVisible ? pControl->GetSize(pDC) : CSize(0, 0),
                           bVisible, FALSE, FALSE, pControl->GetBeginGroup(), pControl->GetKeepWithNext()});
    }

    // LM_MRUWIDTH replaces the length with the parent's remembered width.
    if ((dwMode & LM_MRUWIDTH) && m_pParent)
        nLength = m_pParent->GetMRUWidth();
    // A popup wraps at the parent's remembered width, or at nLength without a parent, then again
    // at the width that first layout used.
    if (dwMode & LM_POPUP) {
        const int nMRUWidth = m_pParent ? m_pParent->GetMRUWidth() : nLength;
        WrapToolBar(entries, nMRUWidth, dwMode);
        const CSize sz = CalcSize(entries, bVert);
        WrapToolBar(entries, bVert ? sz.cy : sz.cx, dwMode);
    } else if (dwMode & LM_HORZDOCK) {
        // Docked bars wrap within the length less the borders on their axis. A floating bar goes
        // to SizeToolBar, whose length is a height under LM_LENGTHY.
        WrapToolBar(entries, nLength - rcBorder.left - rcBorder.right, dwMode);
    } else if (dwMode & LM_VERTDOCK) {
        WrapToolBar(entries, nLength - rcBorder.top - rcBorder.bottom, dwMode);
    } else {
        SizeToolBar(entries,
                    nLength - ((dwMode & LM_LENGTHY) ? rcBorder.top + rcBorder.bottom
                                                     : rcBorder.left + rcBorder.right),
                    dwMode);
    }

    CSize sz = CalcSize(entries, bVert);
    if (nWidth > 0) {
        if (dwMode & LM_HORZDOCK)
            sz.cy = std::max(sz.cy, static_cast<LONG>(nWidth - rcBorder.top - rcBorder.bottom));
        else
            sz.cx = std::max(sz.cx, static_cast<LONG>(nWidth - rcBorder.left - rcBorder.right));
    }
    if (dwMode & LM_STRETCH) {
        if (bVert)
            sz.cy = std::max(sz.cy, static_cast<LONG>(nLength - rcBorder.top - rcBorder.bottom));
        else
            sz.cx = std::max(sz.cx, static_cast<LONG>(nLength - rcBorder.left - rcBorder.right));
    }

    if (dwMode & LM_COMMIT) {
        // Borders, then every row centred across its height.
        const int nShiftX = rcBorder.left + (bVert ? sz.cx : 0);
        size_t nRowFirst = 0;
        // The loop runs one step past the end so the last row is closed like the others; every
        // other row ends where a wrapped entry begins.
        for (size_t i = 0; i <= entries.size(); ++i) {
            const bool bEnd = i == entries.size();
            if (!bEnd) {
                LayoutEntry& e = entries[i];
                if (!e.bVisible || e.bHide)
                    continue;
                e.rcControl.OffsetRect(nShiftX, rcBorder.top);
                if (!e.bWrap || i == nRowFirst)
                    continue;
            }
            // Entries nRowFirst .. i - 1 form one row.
            int nLineStart = INT_MAX, nLine = 0;
            for (size_t j = nRowFirst; j < i; ++j) {
                const LayoutEntry& r = entries[j];
                if (!r.bVisible || r.bHide)
                    continue;
                nLineStart = std::min(nLineStart, static_cast<int>(bVert ? r.rcControl.left : r.rcControl.top));
                nLine = std::max(nLine, static_cast<int>(bVert ? r.rcControl.Width() : r.rcControl.Height()));
            }
            for (size_t j = nRowFirst; j < i; ++j) {
                LayoutEntry& r = entries[j];
                if (!r.bVisible || r.bHide)
                    continue;
                if (bVert) {
                    r.rcRow = CRect(nLineStart, rcBorder.top, nLineStart + nLine, rcBorder.top + sz.cy);
                    // Each control is centred across its row. For example, in a 24-pixel row, a
                    // 16-pixel control moves by 4. The row rectangle spans the whole bar length.
                    r.rcControl.OffsetRect(nLineStart - r.rcControl.left + (nLine - r.rcControl.Width()) / 2, 0);
                } else {
                    r.rcRow = CRect(rcBorder.left, nLineStart, rcBorder.left + sz.cx, nLineStart + nLine);
                    r.rcControl.OffsetRect(0, (nLine - r.rcControl.Height()) / 2);
                }
            }
            nRowFirst = i;
        }
        // Right-alignment and stretching move controls only along the row, so the centring is
        // kept.
        AdjustStretched(entries, sz, rcBorder, bVert);
        for (size_t i = 0; i < entries.size(); ++i) {
            CXTPControl* pControl = m_arrControls[i];
            const LayoutEntry& e = entries[i];
            // The wrap-hide flag follows the entry, and a hidden control keeps its old rectangle.
            pControl->SetHideFlag(xtpHideWrap, e.bHide);
            pControl->SetRowRect(e.rcRow);
            pControl->SetWrap(e.bWrap);
            if (!e.bHide)
                pControl->SetRect(e.rcControl);
        }
    }
    // Borders are added on both axes, whether or not the layout was committed.
    sz.cx += rcBorder.left + rcBorder.right;
    sz.cy += rcBorder.top + rcBorder.bottom;
    return sz;
}
