// How a toolbar lays out docked or floating, and its option list.
#include "toolkit/commandbars/bars/XTPToolBar.h"

#include "platform/mfc/Resource.h"
#include "platform/win/MessageBox.h"
#include "toolkit/commandbars/bars/XTPCommandBars.h"
#include "toolkit/commandbars/state/XTPCommandBarsOptions.h"
#include "toolkit/commandbars/controls/XTPControl.h"
#include "toolkit/commandbars/controls/XTPControls.h"
#include "toolkit/commandbars/input/XTPMouseManager.h"
#include "toolkit/commandbars/themes/XTPPaintManager.h"
#include "toolkit/commandbars/bars/XTPPopupBar.h"
#include "toolkit/commandbars/services/XTPResourceManager.h"
#include "toolkit/commandbars/services/XTPShortcutManager.h"
#include "toolkit/commandbars/bars/XTPToolBarControls.h"
#include "toolkit/controls/common/XTDrawHelpers.h"
#include "toolkit/res/ToolkitIds.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

namespace {

// Room kept at the end of a row for the chevron.
constexpr int kExpandRoom = 11;

// Layouts only measure: a memory DC spares working out the bar's visible
// region, which a client DC does at every pass of a live resize.
class MeasureDC : public CDC {
public:
    // A null source DC makes the memory DC compatible with the screen.
    MeasureDC() { CreateCompatibleDC(nullptr); }
};

BOOL ShowExpandAlways(CXTPCommandBars* pCommandBars)
{
    // Having no command bars counts as always showing the chevron.
    return !pCommandBars || pCommandBars->GetOptions()->bShowExpandButtonAlways;
}

} // namespace

// Returns the first control that has this id and is temporary, or null. Controls the user placed
// with the same id are skipped.
CXTPControl* CXTPToolBar::FindTemporary(int nID) const
{
    for (int i = 0; i < GetControlCount(); ++i) {
        CXTPControl* pControl = GetControl(i);
        if (pControl->GetID() == nID && pControl->IsTemporary())
            return pControl;
    }
    return nullptr;
}

CXTPToolBarExpandButton* CXTPToolBar::GetExpandButton()
{
    // Reuses the chevron from earlier passes, or adds one. It is hidden on every call, and only
    // the layout that places it shows it again.
    auto* pExpand = DYNAMIC_DOWNCAST(CXTPToolBarExpandButton, FindTemporary(XTP_ID_TOOLBAR_EXPAND));
    if (!pExpand) {
        pExpand = new CXTPToolBarExpandButton;
        m_pControls->Add(pExpand, XTP_ID_TOOLBAR_EXPAND, nullptr, -1, TRUE);
    }
    pExpand->SetHideFlag(xtpHideGeneric, TRUE);
    return pExpand;
}

// Lays out a docked bar. The gripper widens the borders, and room for the chevron is kept at the
// end of the row only when it is needed. With LM_COMMIT the chevron is also placed; without it the
// call only measures.
CSize CXTPToolBar::CalcDockingLayout(int nLength, DWORD dwMode, int nWidth)
{
    CXTPPaintManager* pPaintManager = GetPaintManager();
    if (!pPaintManager)
        return CSize(0, 0);
    MeasureDC dc;
    CXTFontSelector font(&dc, pPaintManager->GetCommandBarFont(this));
    CRect rcBorder = pPaintManager->GetCommandBarBorders(this);
    // The gripper's width is added on the left and its height on the top.
    if (m_dwStyle & CBRS_GRIPPER) {
        const CSize szGripper = pPaintManager->DrawCommandBarGripper(&dc, this, FALSE);
        rcBorder.left += szGripper.cx;
        rcBorder.top += szGripper.cy;
    }
    // The close button belongs to floating bars and stays hidden while docked.
    if (CXTPControl* pClose = FindTemporary(XTP_ID_TOOLBAR_HIDE))
        pClose->SetHideFlag(xtpHideGeneric, TRUE);

    // Menu bars and bars without a dock context get no chevron and no reserved room.
    if (m_barType == xtpBarTypeMenuBar || !m_pDockContext)
        return m_pControls->CalcDynamicSize(&dc, nLength, dwMode, rcBorder, nWidth);

    CXTPToolBarExpandButton* pExpand = GetExpandButton();
    const BOOL bHorz = (dwMode & LM_HORZDOCK) != 0;
    // For example, a horizontal bar with a right border of 2 lays out with 13 at the right; a
    // vertical bar takes the 11 at the bottom instead.
    CRect rcReserved = rcBorder;
    if (bHorz)
        rcReserved.right += kExpandRoom;
    else
        rcReserved.bottom += kExpandRoom;
    // Clears every hide flag on the chevron and hands the row's size to the paint manager's
    // expand-toolbar entry in non-drawing mode.
    auto placeExpand = [&](CSize sz) {
        pExpand->SetHideFlags(xtpNoHide);
        pPaintManager->DrawSpecialControl(&dc, xtpButtonExpandToolbar, pExpand, this, FALSE, &sz);
    };

    // When the chevron is always shown, room is reserved on every pass, but the chevron is placed
    // only on commit.
    if (ShowExpandAlways(GetCommandBars())) {
        const CSize sz = m_pControls->CalcDynamicSize(&dc, nLength, dwMode, rcReserved, nWidth);
        if (dwMode & LM_COMMIT)
            placeExpand(sz);
        return sz;
    }
    if (dwMode & LM_COMMIT) {
        auto anyWrapped = [this] {
            for (int i = 0; i < GetControlCount(); ++i)
                if (GetControl(i)->GetHideFlags() & xtpHideWrap)
                    return TRUE;
            return FALSE;
        };
        // The flag is read and cleared here, so it affects one commit at most.
        const BOOL bShortened = m_bRowShortened;
        m_bRowShortened = FALSE;
        if (bShortened) {
            // Known to hide controls: the row with the chevron's room at once.
            const CSize sz = m_pControls->CalcDynamicSize(&dc, nLength, dwMode, rcReserved, nWidth);
            // If nothing wraps even with the room kept, control falls through to a full-length
            // pass.
            if (anyWrapped()) {
                placeExpand(sz);
                return sz;
            }
        }
        // The full row is tried first. Only when something wraps is it laid out again with the
        // chevron's room, which may wrap one more control.
        CSize sz = m_pControls->CalcDynamicSize(&dc, nLength, dwMode, rcBorder, nWidth);
        if (anyWrapped()) {
            sz = m_pControls->CalcDynamicSize(&dc, nLength, dwMode, rcReserved, nWidth);
            placeExpand(sz);
        }
        return sz;
    }
    // Measuring: along the row never less than one button and the chevron.
    CSize sz = m_pControls->CalcDynamicSize(&dc, nLength, dwMode, rcBorder, nWidth);
    // With more than one visible control, the bar may not shrink below one control plus the
    // chevron. For example, borders of 2 and 2 and a first button 23 wide give at least 2 + 23 + 2
    // + 11 = 38 along the row.
    if (m_pControls->GetVisibleCount(FALSE) > 1) {
        // A one-item row: the first control that may show, inside the borders.
        for (int i = 0; i < GetControlCount(); ++i) {
            CXTPControl* pControl = GetControl(i);
            // Skips controls hidden for any reason other than wrapping alone.
            if (pControl->GetHideFlags() != xtpNoHide && pControl->GetHideFlags() != xtpHideWrap)
                continue;
            const CSize szOne = pControl->GetSize(&dc);
            if (bHorz)
                sz.cx = std::max(sz.cx, static_cast<LONG>(rcBorder.left + szOne.cx + rcBorder.right + kExpandRoom));
            else
                sz.cy = std::max(sz.cy, static_cast<LONG>(rcBorder.top + szOne.cy + rcBorder.bottom + kExpandRoom));
            break;
        }
    }
    return sz;
}

// Lays out a floating bar. Borders are 3 on three sides, and the top is the gripper height plus 4.
// The close button and then the chevron are placed as h-by-h squares at the top right.
CSize CXTPToolBar::CalcDynamicLayout(int nLength, DWORD dwMode)
{
    CXTPPaintManager* pPaintManager = GetPaintManager();
    if (!pPaintManager)
        return CSize(0, 0);
    MeasureDC dc;
    CXTFontSelector font(&dc, pPaintManager->GetCommandBarFont(this));
    const int h = pPaintManager->DrawCommandBarGripper(&dc, this, FALSE).cy;
    const CRect rcBorder(3, h + 4, 3, 3);

    CXTPControl* pClose = nullptr;
    CXTPToolBarExpandButton* pExpand = nullptr;
    // Menu bars get neither a close button nor a chevron.
    if (m_barType != xtpBarTypeMenuBar) {
        if (m_bCloseable) {
            pClose = FindTemporary(XTP_ID_TOOLBAR_HIDE);
            if (!pClose) {
                pClose = new CXTPToolBarCloseButton;
                m_pControls->Add(pClose, XTP_ID_TOOLBAR_HIDE, nullptr, -1, TRUE);
            }
            // Hidden during the layout pass so it takes no room among the controls; it is shown
            // and placed by hand afterwards.
            pClose->SetHideFlag(xtpHideGeneric, TRUE);
        }
        pExpand = GetExpandButton();
    }

    const CSize sz = m_pControls->CalcDynamicSize(&dc, nLength, dwMode, rcBorder);

    // For example, a width of 120 and h = 14 put the close button at x 103 to 117, and the
    // chevron, if shown, at 89 to 103.
    int x = sz.cx - 3;
    BOOL bPlaced = FALSE;
    if (pClose) {
        pClose->SetHideFlag(xtpHideGeneric, FALSE);
        pClose->SetRect(CRect(x - h, 3, x, h + 3));
        x -= h;
        bPlaced = TRUE;
    }
    // The chevron is placed only when it still fits left of x and is always shown; otherwise it
    // stays hidden.
    if (pExpand && x - h > 0 && ShowExpandAlways(GetCommandBars())) {
        pExpand->SetHideFlag(xtpHideGeneric, FALSE);
        pExpand->SetRect(CRect(x - h, 3, x, h + 3));
        bPlaced = TRUE;
    }
    // SetWrap is applied to the chevron whenever either button was placed, even when the chevron
    // itself stayed hidden.
    if (bPlaced && pExpand)
        pExpand->SetWrap(TRUE);
    return sz;
}

// The option list ------------------------------------------------------------------

namespace {

BOOL Matches(CXTPControl* a, CXTPControl* b)
{
    // Null on either side never matches; only the id and the type are compared.
    return a && b && a->GetID() == b->GetID() && a->GetType() == b->GetType();
}

} // namespace

// Merges the bar's current controls with its initial set in one pass, reorders the bar to match,
// then adds one option line per control. For example, with initial [A,B,C] and a bar showing [B,A]
// (C hidden), B matches the later B in the copy, A matches A, and C comes back as a hidden clone,
// giving [B,A,C].
void CXTPToolBar::BuildCustomizePopup(CXTPPopupBar* pPopup)
{
    // A working copy of the initial set; its entries are dropped as they are
    // matched, and a map of what is left keeps the walk linear.
    std::vector<CXTPControl*> original;
    if (CXTPControls* pInitial = m_pControls->GetOriginalControls())
        for (int i = 0; i < pInitial->GetCount(); ++i)
            original.push_back(pInitial->GetAt(i));

    // Controls hidden by the user leave the bar; they come back at the
    // places the initial set gives them. The bar's new order is built aside
    // and set at once.
    std::vector<CXTPControl*> kept;
    // Customize-hidden controls are left out of the new order. Each one shifts the selected and
    // popped-up indexes down by one when they lie past the controls kept so far.
    for (int i = 0; i < GetControlCount(); ++i) {
        CXTPControl* pControl = GetControl(i);
        if (!(pControl->GetHideFlags() & xtpHideCustomize)) {
            kept.push_back(pControl);
            continue;
        }
        const int nKept = static_cast<int>(kept.size());
        if (m_nSelected > nKept)
            --m_nSelected;
        if (m_nPopuped > nKept)
            --m_nPopuped;
    }

    // Occurrences still ahead, by (id, type): a count for the bar from i
    // on, and the positions left in the copy from j on. Both keep the walk
    // linear.
    auto key = [](CXTPControl* p) {
        // The id fills the high 32 bits and the type the low ones. The casts through unsigned stop
        // a negative id from sign-extending over the type. For example, id 5 and type 2 give (5 <<
        // 32) | 2.
        return (static_cast<unsigned long long>(static_cast<unsigned>(p->GetID())) << 32) |
               static_cast<unsigned>(p->GetType());
    };
    // Positions of one key in the copy, in order; the front moves on.
    struct Positions {
        std::vector<size_t> at;
        size_t front = 0;
        bool empty() const { return front == at.size(); }
        void pop_front() { ++front; }
    };
    std::unordered_map<unsigned long long, int> aheadInBar;
    std::unordered_map<unsigned long long, Positions> aheadInCopy;
    aheadInBar.reserve(kept.size() + original.size());
    aheadInCopy.reserve(original.size());
    for (CXTPControl* p : kept)
        ++aheadInBar[key(p)];
    for (size_t k = 0; k < original.size(); ++k)
        aheadInCopy[key(original[k])].at.push_back(k);
    // Marks entries of the copy that were matched out of order, so the walk can step over them.
    std::vector<bool> dropped(original.size(), false);

    std::vector<CXTPControl*> lines;
    std::vector<BOOL> inInitial;
    size_t j = 0;
    size_t i = 0;
    // Pops the front of the current entry's positions, which is always j itself, then moves past
    // entries already dropped.
    auto advanceCopy = [&] {
        aheadInCopy[key(original[j])].pop_front();
        ++j;
        while (j < original.size() && dropped[j])
            ++j;
    };
    // Each step either inserts from the copy without consuming the bar, or consumes one bar
    // control. The loop ends when both lists are used up.
    while (i < kept.size() || j < original.size()) {
        CXTPControl* o = j < original.size() ? original[j] : nullptr;
        CXTPControl* b = i < kept.size() ? kept[i] : nullptr;
        BOOL bInitial = FALSE;
        BOOL bInserted = FALSE;
        // No further occurrence of this initial control remains in the bar, so a hidden clone is
        // inserted at this point.
        if (o && aheadInBar[key(o)] == 0) {
            // An initial control missing from the bar comes back, hidden.
            b = o->Clone(FALSE);
            b->SetHideFlags(b->GetHideFlags() | xtpHideCustomize);
            const int nAt = static_cast<int>(lines.size());
            // Indexes at or after the insertion point move up to keep pointing at the same
            // control.
            if (m_nSelected >= nAt)
                ++m_nSelected;
            if (m_nPopuped >= nAt)
                ++m_nPopuped;
            // Balances the decrement below, so the count of what lies ahead stays correct.
            ++aheadInBar[key(b)];
            advanceCopy();
            bInitial = TRUE;
            bInserted = TRUE;
        } else if (o && Matches(o, b)) {
            advanceCopy();
            bInitial = TRUE;
        } else if (b) {
            // A later entry of the copy is this control: it is matched here.
            Positions& positions = aheadInCopy[key(b)];
            // If the copy has no entry for this key, the control is not part of the initial set,
            // and its line is disabled below.
            if (!positions.empty()) {
                dropped[positions.at[positions.front]] = true;
                positions.pop_front();
                bInitial = TRUE;
            }
        }
        if (b) {
            --aheadInBar[key(b)];
            lines.push_back(b);
            inInitial.push_back(bInitial);
        }
        // An inserted clone does not consume the bar control it was compared with; that control is
        // looked at again in the next step.
        if (!bInserted)
            ++i;
    }
    m_pControls->Rearrange(lines);

    CXTPShortcutManager* pShortcuts = XTPShortcutManager();
    for (size_t n = 0; n < lines.size(); ++n) {
        CXTPControl* b = lines[n];
        // The chevron and the close button get no option line.
        if (b->GetID() == XTP_ID_TOOLBAR_EXPAND || b->GetID() == XTP_ID_TOOLBAR_HIDE)
            continue;
        if (b->GetHideFlags() & (xtpHideGeneric | xtpHideDocTemplate))
            continue;
        auto* pLine = new CXTPToolBarOptionItem;
        pPopup->GetControls()->Add(pLine, 0);
        pLine->SetCaption(b->GetCaption());
        // Only button types up to the split-button popup get an icon: the custom icon first, then
        // an icon id of 1 or more, then the command id.
        if (b->GetType() >= xtpControlButton && b->GetType() <= xtpControlSplitButtonPopup)
            pLine->SetIconId(b->m_nCustomIconId != 0 ? b->m_nCustomIconId
                                                     : (b->m_nIconId >= 1 ? b->m_nIconId : b->GetID()));
        CString strShortcut;
        if (pShortcuts && pShortcuts->FindDefaultAccelerator(static_cast<UINT>(b->GetID()), strShortcut))
            pLine->SetShortcutText(strShortcut);
        // The popup is not shown yet: no redraw is due.
        pLine->m_bChecked = !(b->GetHideFlags() & xtpHideCustomize);
        // Controls that are not in the initial set appear but cannot be toggled.
        pLine->m_bEnabled = inInitial[n];
        pLine->SetTarget(b);
    }

    // A reset line is offered only for built-in bars that are not torn off and that still have
    // their initial set.
    if (m_bBuiltIn && !m_bTearOff && m_pControls->GetOriginalControls()) {
        CString strReset;
        XTPGetResourceManager()->LoadString(&strReset, XTP_IDS_RESET);
        auto* pReset = new CXTPToolBarOptionItem;
        pPopup->GetControls()->Add(pReset, 0);
        pReset->SetCaption(strReset);
        pReset->SetBeginGroup(TRUE);
        pReset->m_nJoinedColumn = 1;
        pReset->SetResetBar(this);
    }
}

void CXTPToolBar::Reset()
{
    // Only built-in, customizable bars with a non-zero id can be reset, and only after the user
    // confirms with OK.
    if (!m_bBuiltIn || m_nBarID == 0 || !IsCustomizable())
        return;
    CString strFormat;
    XTPGetResourceManager()->LoadString(&strFormat, XTP_IDS_CONFIRM_RESET);
    CString strMessage;
    strMessage.Format(strFormat, static_cast<LPCTSTR>(m_strTitle));
    if (::MessageBoxA(GetSafeHwnd(), strMessage, nullptr, MB_OKCANCEL | MB_ICONWARNING) != IDOK)
        return;
    if (CXTPControls* pInitial = m_pControls->GetOriginalControls()) {
        // The initial set is held by a reference while the bar's own controls are cleared and
        // refilled from it. Temporary controls are not copied back.
        pInitial->InternalAddRef();
        m_pControls->RemoveAll();
        for (int i = 0; i < pInitial->GetCount(); ++i) {
            CXTPControl* pControl = pInitial->GetAt(i);
            if (!pControl->IsTemporary())
                m_pControls->AddClone(pControl, -1, TRUE);
        }
        pInitial->InternalRelease();
    } else {
        // Without an initial set, the bar is loaded again from its resource id.
        LoadToolBar(m_nBarID, FALSE);
    }
    OnUpdateCmdUI(TRUE);
    OnRecalcLayout();
}
