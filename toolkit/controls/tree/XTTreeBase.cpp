/*
 * Adds multi-selection, rubber-band selection, text search, per-item fonts and colours, hot
 * tracking and buffered painting to a tree-view control, working only through messages sent to the
 * window TreeHwnd returns. OnTreeWndMsg, OnTreeChildNotify, PreTranslateMessage and OnNotify are
 * the entry points: they route the tree's mouse, key, focus, size, timer and paint messages and
 * its notifications to the handlers here, which call the control's default procedure before, after
 * or instead of their own work. In multi-select mode each item's TVIS_SELECTED bit is its
 * selection while the control's caret stands for focus; SetItemState reconciles the two and sends
 * TVN_SELCHANGING and TVN_SELCHANGED itself. Clicks and band drags run their own modal message
 * loops under mouse capture. Per-item styles live in m_mapStyles, and m_hSelectAnchor, m_htiLast
 * and m_htiEdit hold item handles that OnDeleteItem clears when their item is deleted.
 */
#include "toolkit/controls/tree/XTTreeBase.h"

#include "platform/controls/ToolTip.h"
#include "platform/mfc/GdiObject.h"
#include "platform/win/User.h"
#include "toolkit/controls/common/XTColorManager.h"
#include "toolkit/controls/common/XTGlobalData.h"
#include "toolkit/controls/common/XTMemDC.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <cstdlib>
#include <vector>

namespace {

// Timer id for the band's autoscroll tick; its messages are taken inside TrackRubberBand's own
// loop and never dispatched.
constexpr UINT_PTR kBandTimer = 1;
// Timer id for the hot-tracking leave check that OnMouseMove arms and OnTimer handles;
// OnTreeWndMsg passes on every other timer id.
constexpr UINT_PTR kHotTimer = 85;

// All of DoPaint's colours go through the toolkit's colour manager by system colour index.
COLORREF Color(int nIndex) { return XTGetColorManager()->GetColor(nIndex); }

// Only ASCII letters, digits and underscore count; every byte from 0x80 up is a separator, so
// Matches can pass 0x80 for any multibyte neighbour and the test does not depend on how the C
// locale classifies high bytes.
bool IsWordChar(unsigned char c) { return c < 0x80 && (std::isalnum(c) || c == '_'); }

// Inverts a one-pixel frame; drawn twice it is gone.
void InvertFrame(HWND hWnd, const CRect& rc)
{
    // rcDrawn starts empty, so the first erase in the band loop draws nothing.
    if (rc.IsRectEmpty())
        return;
    HDC hdc = ::GetDC(hWnd);
    ::PatBlt(hdc, rc.left, rc.top, rc.Width(), 1, DSTINVERT);
    // Edges are laid out so no pixel is inverted twice: a one-pixel-high rectangle gets only its
    // top row and the sides cover only the rows between top and bottom. Example: a 10x3 rectangle
    // inverts rows 0 and 2 across all 10 pixels, then the first and last pixel of row 1.
    if (rc.Height() > 1)
        ::PatBlt(hdc, rc.left, rc.bottom - 1, rc.Width(), 1, DSTINVERT);
    if (rc.Height() > 2) {
        ::PatBlt(hdc, rc.left, rc.top + 1, 1, rc.Height() - 2, DSTINVERT);
        if (rc.Width() > 1)
            ::PatBlt(hdc, rc.right - 1, rc.top + 1, 1, rc.Height() - 2, DSTINVERT);
    }
    ::ReleaseDC(hWnd, hdc);
}

// True once either axis has moved further than the system drag metric; both modal loops use it, so
// small jitter during a click is neither a drag nor a band.
bool Dragged(CPoint from, CPoint to)
{
    return std::abs(to.x - from.x) > ::GetSystemMetrics(SM_CXDRAG) ||
           std::abs(to.y - from.y) > ::GetSystemMetrics(SM_CYDRAG);
}

} // namespace

// --- access to the tree window -----------------------------------------------

LRESULT CXTTreeBase::Send(UINT message, WPARAM wParam, LPARAM lParam) const
{
    HWND hWnd = TreeHwnd();
    // Every query goes through here, so with no tree window getters give 0 or nullptr and setters
    // report failure.
    return hWnd ? ::SendMessage(hWnd, message, wParam, lParam) : 0;
}

HTREEITEM CXTTreeBase::Next(HTREEITEM hItem, UINT nCode) const
{
    // The control returns the related item as its result; for codes such as TVGN_ROOT and
    // TVGN_CARET callers pass nullptr as hItem.
    return reinterpret_cast<HTREEITEM>(Send(TVM_GETNEXTITEM, nCode, reinterpret_cast<LPARAM>(hItem)));
}

HTREEITEM CXTTreeBase::HitTest(CPoint point, UINT* pFlags) const
{
    // Zeroed so the result is nullptr with no flags when no tree window answers.
    TVHITTESTINFO hit{};
    hit.pt = point;
    Send(TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit));
    if (pFlags)
        *pFlags = hit.flags;
    return hit.hItem;
}

BOOL CXTTreeBase::GetItemRect(HTREEITEM hItem, LPRECT lpRect, BOOL bTextOnly) const
{
    static_assert(sizeof(HTREEITEM) <= sizeof(RECT));
    // TVM_GETITEMRECT takes the item handle in the first bytes of the RECT it then fills, so the
    // handle is copied there before sending; the static_assert checks that it fits.
    std::memcpy(lpRect, &hItem, sizeof hItem);
    return static_cast<BOOL>(Send(TVM_GETITEMRECT, bTextOnly, reinterpret_cast<LPARAM>(lpRect)));
}

CString CXTTreeBase::GetItemText(HTREEITEM hItem) const
{
    // A label longer than the buffer comes back cut to it; a failed TVM_GETITEM gives an empty
    // string.
    char buffer[1024] = {};
    TVITEM item{};
    item.mask = TVIF_TEXT | TVIF_HANDLE;
    item.hItem = hItem;
    item.pszText = buffer;
    item.cchTextMax = sizeof buffer;
    if (!Send(TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&item)))
        return CString();
    return CString(item.pszText ? item.pszText : "");
}

// The style is read fresh on each call, so TVS_ flags changed at run time apply from the next
// message on.
DWORD CXTTreeBase::TreeStyle() const { return static_cast<DWORD>(::GetWindowLongA(TreeHwnd(), GWL_STYLE)); }

// --- walks -------------------------------------------------------------------

HTREEITEM CXTTreeBase::GetNextItem(HTREEITEM hItem, UINT nCode) const { return Next(hItem, nCode); }

// Pre-order walk over all items, collapsed or not: nullptr starts at the root, an item goes to its
// first child, otherwise to the next sibling of itself or of its nearest ancestor that has one.
// Example: root A with children A1 and A2, then root B gives A, A1, A2, B, then nullptr.
HTREEITEM CXTTreeBase::GetNextItem(HTREEITEM hItem) const
{
    if (!hItem)
        return Next(nullptr, TVGN_ROOT);
    if (HTREEITEM hChild = Next(hItem, TVGN_CHILD))
        return hChild;
    for (HTREEITEM h = hItem; h; h = Next(h, TVGN_PARENT))
        if (HTREEITEM hSibling = Next(h, TVGN_NEXT))
            return hSibling;
    return nullptr;
}

// Inverse of GetNextItem: the deepest last descendant of the previous sibling, else the parent,
// and nullptr for the first root item. With A, A1, A2, B: from B it gives A2, from A1 it gives A.
HTREEITEM CXTTreeBase::GetPrevItem(HTREEITEM hItem) const
{
    if (HTREEITEM hPrev = Next(hItem, TVGN_PREVIOUS))
        return GetLastItem(hPrev);
    return Next(hItem, TVGN_PARENT);
}

HTREEITEM CXTTreeBase::GetLastItem(HTREEITEM hItem) const
{
    // Each pass asks for the sibling of the h just reached, so the loop ends on the last sibling.
    auto lastSibling = [this](HTREEITEM h) {
        for (HTREEITEM n = Next(h, TVGN_NEXT); n; n = Next(h, TVGN_NEXT))
            h = n;
        return h;
    };
    if (!hItem) {
        hItem = Next(nullptr, TVGN_ROOT);
        if (!hItem)
            return nullptr;
        hItem = lastSibling(hItem);
    }
    // Descends through last children whether expanded or not, so GetLastItem(nullptr) is the last
    // item in pre-order, where an upward FindItem wraps to.
    while (HTREEITEM hChild = Next(hItem, TVGN_CHILD))
        hItem = lastSibling(hChild);
    return hItem;
}

// --- search ------------------------------------------------------------------

BOOL CXTTreeBase::IsFindValid(HTREEITEM) { return TRUE; }

// strFind must already be lowered when bMatchCase is FALSE; only the label is lowered here. Each
// occurrence is tried in turn, so a later whole-word occurrence still matches after an earlier one
// fails, and an accepted item still goes through IsFindValid, which in this class accepts every
// item.
BOOL CXTTreeBase::Matches(HTREEITEM hItem, const CString& strFind, BOOL bMatchCase, BOOL bWholeWord)
{
    CString strLabel = GetItemText(hItem);
    if (!bMatchCase)
        strLabel.MakeLower();
    const char* text = strLabel.GetString();
    const int nLength = strLabel.GetLength();
    // Finds never start on a trail byte; the neighbours are whole characters.
    for (int nPos = strLabel.Find(strFind); nPos >= 0; nPos = strLabel.Find(strFind, nPos + 1)) {
        // Without whole-word matching the first occurrence decides.
        if (!bWholeWord)
            return IsFindValid(hItem);
        // The walk from the start makes before the last whole character ahead of nPos; a multibyte
        // one becomes 0x80, a separator. Example: label "foo_bar", find "bar": nPos 4, before is
        // '_', a word character, so this occurrence fails and the next Find from 5 finds nothing.
        unsigned char before = 0;
        for (int i = 0; i < nPos;) {
            const int n = tavrin::CharLength(text + i, text + nLength);
            before = n == 1 ? static_cast<unsigned char>(text[i]) : 0x80;
            i += n;
        }
        const int nEnd = nPos + strFind.GetLength();
        // The end of the label counts as a separator: in "a bar" the find gives nPos 2, before '
        // ', after 0, so it matches.
        const unsigned char after = nEnd < nLength ? static_cast<unsigned char>(text[nEnd]) : 0;
        if (!IsWordChar(before) && !IsWordChar(after))
            return IsFindValid(hItem);
        // Step over the whole first character of this occurrence.
        nPos += tavrin::CharLength(text + nPos, text + nLength) - 1;
    }
    return FALSE;
}

// Starts after hItem, else after the caret, else after the root, steps in pre-order down or up
// through collapsed branches too, wraps at either end and stops on reaching the start again. The
// start item itself is never tested, so a tree of one item gives nullptr, as does an empty string.
HTREEITEM CXTTreeBase::FindItem(const CString& str, BOOL bMatchCase, BOOL bDown, BOOL bWholeWord, HTREEITEM hItem)
{
    if (str.IsEmpty())
        return nullptr;
    CString strFind = str;
    if (!bMatchCase)
        strFind.MakeLower();
    HTREEITEM hStart = hItem ? hItem : Next(nullptr, TVGN_CARET);
    if (!hStart)
        hStart = Next(nullptr, TVGN_ROOT);
    if (!hStart)
        return nullptr;
    // Falling off the end wraps to the root going down, and to the last item going up.
    auto step = [&](HTREEITEM h) {
        HTREEITEM n = bDown ? GetNextItem(h) : GetPrevItem(h);
        return n ? n : (bDown ? Next(nullptr, TVGN_ROOT) : GetLastItem(nullptr));
    };
    for (HTREEITEM h = step(hStart); h && h != hStart; h = step(h))
        if (Matches(h, strFind, bMatchCase, bWholeWord))
            return h;
    return nullptr;
}

// Depth-first over hParent's descendants: an item's children are tried before the item, so the
// deepest match in the first matching subtree wins. The unlowered str goes down and is lowered
// again at each level.
HTREEITEM CXTTreeBase::FindItemInBranch(const CString& str, BOOL bMatchCase, BOOL bWholeWord, HTREEITEM hParent)
{
    if (str.IsEmpty())
        return nullptr;
    CString strFind = str;
    if (!bMatchCase)
        strFind.MakeLower();
    for (HTREEITEM h = Next(hParent, TVGN_CHILD); h; h = Next(h, TVGN_NEXT)) {
        if (Next(h, TVGN_CHILD))
            if (HTREEITEM hFound = FindItemInBranch(str, bMatchCase, bWholeWord, h))
                return hFound;
        if (Matches(h, strFind, bMatchCase, bWholeWord))
            return h;
    }
    return nullptr;
}

// --- item looks --------------------------------------------------------------

void CXTTreeBase::SetItemFont(HTREEITEM hItem, LOGFONT* pLogFont)
{
    // operator[] makes an entry on first use; nullptr stores an all-zero LOGFONT, whose face name
    // is empty, which GetItemFont reads as no own font.
    CXTTreeItemStyle& style = m_mapStyles[hItem];
    if (pLogFont)
        style.logfont = *pLogFont;
    else
        style.logfont = LOGFONT{};
    if (m_pTreeCtrl)
        m_pTreeCtrl->Invalidate();
}

BOOL CXTTreeBase::GetItemFont(HTREEITEM hItem, LOGFONT* pLogFont)
{
    auto it = m_mapStyles.find(hItem);
    // When FALSE is returned *pLogFont is left untouched, so DoPaint keeps the tree's font for
    // such items.
    if (it == m_mapStyles.end() || !it->second.logfont.lfFaceName[0])
        return FALSE;
    if (pLogFont)
        *pLogFont = it->second.logfont;
    return TRUE;
}

void CXTTreeBase::SetItemBold(HTREEITEM hItem, BOOL bBold)
{
    // Bold is kept in the control's own TVIS_BOLD bit, not in m_mapStyles; the invalidate is
    // needed because DoPaint draws labels itself.
    SetItemState(hItem, bBold ? TVIS_BOLD : 0, TVIS_BOLD);
    if (m_pTreeCtrl)
        m_pTreeCtrl->Invalidate();
}

BOOL CXTTreeBase::GetItemBold(HTREEITEM hItem) { return (GetItemState(hItem, TVIS_BOLD) & TVIS_BOLD) != 0; }

void CXTTreeBase::SetItemColor(HTREEITEM hItem, COLORREF color)
{
    m_mapStyles[hItem].clrText = color;
    if (m_pTreeCtrl)
        m_pTreeCtrl->Invalidate();
}

COLORREF CXTTreeBase::GetItemColor(HTREEITEM hItem)
{
    auto it = m_mapStyles.find(hItem);
    // 0xFFFFFFFF means no colour was set; DoPaint checks for it and keeps its own text colour.
    return it == m_mapStyles.end() ? 0xFFFFFFFF : it->second.clrText;
}

// --- selection ---------------------------------------------------------------

UINT CXTTreeBase::GetItemState(HTREEITEM hItem, UINT nStateMask) const
{
    // TVIS_FOCUSED is removed from the query and derived from the caret instead, so focus means
    // being the caret whatever the selection bit says.
    UINT nState = static_cast<UINT>(Send(TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(hItem), nStateMask & ~TVIS_FOCUSED));
    if ((nStateMask & TVIS_FOCUSED) && hItem && hItem == Next(nullptr, TVGN_CARET))
        nState |= TVIS_FOCUSED;
    return nState;
}

BOOL CXTTreeBase::SetItemState(HTREEITEM hItem, UINT nState, UINT nStateMask)
{
    // Sends one TVM_SETITEM for this item's state bits, with no selection notifications.
    auto setState = [this, hItem](UINT state, UINT mask) {
        TVITEM item{};
        item.mask = TVIF_STATE | TVIF_HANDLE;
        item.hItem = hItem;
        item.state = state;
        item.stateMask = mask;
        return static_cast<BOOL>(Send(TVM_SETITEM, 0, reinterpret_cast<LPARAM>(&item)));
    };
    if (!hItem)
        return FALSE;
    // Single-select mode lets the control's own caret rules stand; only TVIS_FOCUSED is dropped
    // before the bits are set.
    if (!m_bMultiSelect)
        return setState(nState, nStateMask & ~TVIS_FOCUSED);

    // The control's caret is the focus; TVIS_SELECTED belongs to every item
    // on its own, so moving the caret must not change it.
    const HTREEITEM hCaret = Next(nullptr, TVGN_CARET);
    const BOOL bWasSelected = IsSelected(hItem);
    const BOOL bCaretSelected = hCaret && IsSelected(hCaret);
    if ((nStateMask & TVIS_FOCUSED) && (nState & TVIS_FOCUSED)) {
        // Moving the caret makes the control deselect the old caret. To keep a selected old caret
        // selected, the caret is first cleared and the old caret's bit set again, so the later
        // move starts from no caret.
        if (hItem != hCaret && bCaretSelected) {
            Send(TVM_SELECTITEM, TVGN_CARET, 0);
            TVITEM item{};
            item.mask = TVIF_STATE | TVIF_HANDLE;
            item.hItem = hCaret;
            item.state = item.stateMask = TVIS_SELECTED;
            Send(TVM_SETITEM, 0, reinterpret_cast<LPARAM>(&item));
            ::UpdateWindow(TreeHwnd());
        }
        // The control also selects the new caret; a refused move returns FALSE with nothing else
        // applied.
        if (!Send(TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(hItem)))
            return FALSE;
        if (nStateMask & TVIS_SELECTED) {
            // A select request is already met by the move, except when hItem was the unselected
            // caret, where nothing moved and the bit must still be set below.
            if ((nState & TVIS_SELECTED) && (hItem != hCaret || bCaretSelected))
                nStateMask &= ~TVIS_SELECTED;
        } else if (!bWasSelected) {
            // A focus-only request on an unselected item adds TVIS_SELECTED to the mask with the
            // bit clear, so the selection the control just gave it is taken away again below, with
            // notifications.
            nStateMask |= TVIS_SELECTED;
        }
    } else if ((nStateMask & TVIS_FOCUSED) && hItem == hCaret) {
        // Taking focus from the caret clears the caret, which also drops its selection; the item's
        // earlier selection bit is then put back.
        Send(TVM_SELECTITEM, TVGN_CARET, 0);
        if (!(nStateMask & TVIS_SELECTED)) {
            if (bWasSelected)
                setState(TVIS_SELECTED, TVIS_SELECTED);
        } else if (nState & TVIS_SELECTED) {
            setState(bWasSelected ? TVIS_SELECTED : 0, TVIS_SELECTED);
            nStateMask &= ~TVIS_SELECTED;
        }
    }
    nStateMask &= ~TVIS_FOCUSED;
    if (!nStateMask)
        return TRUE;

    // A real selection change is reported like the control's own: itemNew for selecting, itemOld
    // for deselecting, each with the item's lParam. A nonzero reply to TVN_SELCHANGING cancels it
    // and returns FALSE before any other bit in the mask is set; no notification goes out when the
    // item already has the requested state.
    if (nStateMask & TVIS_SELECTED) {
        const BOOL bSelect = (nState & TVIS_SELECTED) != 0;
        if (bSelect != IsSelected(hItem)) {
            NMTREEVIEW nm{};
            TVITEM& item = bSelect ? nm.itemNew : nm.itemOld;
            item.mask = TVIF_HANDLE | TVIF_PARAM;
            item.hItem = hItem;
            Send(TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&item));
            nm.hdr.code = TVN_SELCHANGING;
            if (SendNotify(&nm.hdr))
                return FALSE;
            setState(nState & TVIS_SELECTED, TVIS_SELECTED);
            nm.hdr.code = TVN_SELCHANGED;
            SendNotify(&nm.hdr);
        }
        nStateMask &= ~TVIS_SELECTED;
    }
    // Leftover bits such as TVIS_BOLD are set directly.
    return nStateMask ? setState(nState, nStateMask) : TRUE;
}

BOOL CXTTreeBase::SelectItem(HTREEITEM hItem)
{
    // With one selection the control's caret is the selection; in multi-select mode the item is
    // added and focused and the others stay as they are.
    if (!m_bMultiSelect)
        return static_cast<BOOL>(Send(TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(hItem)));
    return SetItemState(hItem, TVIS_SELECTED | TVIS_FOCUSED, TVIS_SELECTED | TVIS_FOCUSED);
}

BOOL CXTTreeBase::FocusItem(HTREEITEM hItem)
{
    // nullptr takes focus away from the caret and leaves selection bits alone.
    if (hItem)
        return SetItemState(hItem, TVIS_FOCUSED, TVIS_FOCUSED);
    HTREEITEM hCaret = Next(nullptr, TVGN_CARET);
    return hCaret ? SetItemState(hCaret, 0, TVIS_FOCUSED) : TRUE;
}

HTREEITEM CXTTreeBase::GetFirstSelectedItem() const
{
    // Walks visible items only, so selections inside collapsed branches are not found;
    // OnItemExpanding deselects those on collapse.
    for (HTREEITEM h = Next(nullptr, TVGN_ROOT); h; h = Next(h, TVGN_NEXTVISIBLE))
        if (IsSelected(h))
            return h;
    return nullptr;
}

HTREEITEM CXTTreeBase::GetNextSelectedItem(HTREEITEM hItem) const
{
    for (HTREEITEM h = Next(hItem, TVGN_NEXTVISIBLE); h; h = Next(h, TVGN_NEXTVISIBLE))
        if (IsSelected(h))
            return h;
    return nullptr;
}

HTREEITEM CXTTreeBase::GetPrevSelectedItem(HTREEITEM hItem)
{
    for (HTREEITEM h = Next(hItem, TVGN_PREVIOUSVISIBLE); h; h = Next(h, TVGN_PREVIOUSVISIBLE))
        if (IsSelected(h))
            return h;
    return nullptr;
}

void CXTTreeBase::GetSelectedList(CPtrList& list) const
{
    // The list gets HTREEITEM values in display order.
    list.RemoveAll();
    for (HTREEITEM h = GetFirstSelectedItem(); h; h = GetNextSelectedItem(h))
        list.AddTail(h);
}

void CXTTreeBase::SelectAll(BOOL bSelect, HTREEITEM hItem)
{
    // Covers visible items from hItem, or the root, downward; each change goes through
    // SetItemState, so each is notified and may be cancelled.
    for (HTREEITEM h = hItem ? hItem : Next(nullptr, TVGN_ROOT); h; h = Next(h, TVGN_NEXTVISIBLE))
        SetItemState(h, bSelect ? TVIS_SELECTED : 0, TVIS_SELECTED);
}

void CXTTreeBase::SelectAllIgnore(BOOL bSelect, HTREEITEM hIgnore)
{
    // Same walk as SelectAll over all visible items, leaving hIgnore's state as it is.
    for (HTREEITEM h = Next(nullptr, TVGN_ROOT); h; h = Next(h, TVGN_NEXTVISIBLE))
        if (h != hIgnore)
            SetItemState(h, bSelect ? TVIS_SELECTED : 0, TVIS_SELECTED);
}

void CXTTreeBase::SelectItems(HTREEITEM hFirst, HTREEITEM hLast, BOOL bOnly)
{
    // Both ends must be visible items, else nothing changes. Example: visible A B C D E, hFirst D,
    // hLast B: B, C and D are selected, and with bOnly A and E are deselected.
    std::vector<HTREEITEM> visible;
    for (HTREEITEM h = Next(nullptr, TVGN_ROOT); h; h = Next(h, TVGN_NEXTVISIBLE))
        visible.push_back(h);
    auto first = std::find(visible.begin(), visible.end(), hFirst);
    auto last = std::find(visible.begin(), visible.end(), hLast);
    if (first == visible.end() || last == visible.end())
        return;
    if (first > last)
        std::swap(first, last);
    for (auto it = visible.begin(); it != visible.end(); ++it) {
        const bool inside = it >= first && it <= last;
        if (inside)
            SetItemState(*it, TVIS_SELECTED, TVIS_SELECTED);
        else if (bOnly)
            SetItemState(*it, 0, TVIS_SELECTED);
    }
}

BOOL CXTTreeBase::SelectChildren(HTREEITEM hParent, BOOL bSelect, BOOL bRecurse)
{
    // Returns TRUE when the caret is among the descendants touched, so OnItemExpanding knows focus
    // must move to the collapsing item.
    BOOL bFocusWasInside = FALSE;
    const HTREEITEM hCaret = Next(nullptr, TVGN_CARET);
    for (HTREEITEM h = Next(hParent, TVGN_CHILD); h; h = Next(h, TVGN_NEXT)) {
        if (h == hCaret)
            bFocusWasInside = TRUE;
        SetItemState(h, bSelect ? TVIS_SELECTED : 0, TVIS_SELECTED);
        if (bRecurse && SelectChildren(h, bSelect, TRUE))
            bFocusWasInside = TRUE;
    }
    return bFocusWasInside;
}

BOOL CXTTreeBase::EnableMultiSelect(BOOL bMultiSelect)
{
    const BOOL bPrevious = m_bMultiSelect;
    // The flag changes first, so when turning it off the SetItemState calls below take the
    // single-select path and send no selection notifications.
    m_bMultiSelect = bMultiSelect;
    if (!bMultiSelect) {
        const HTREEITEM hCaret = Next(nullptr, TVGN_CARET);
        const BOOL bCaretSelected = hCaret && IsSelected(hCaret);
        for (HTREEITEM h = GetNextItem(nullptr); h; h = GetNextItem(h))
            if (h != hCaret)
                SetItemState(h, 0, TVIS_SELECTED);
        // Only the caret may stay selected; an unselected caret is cleared so the control's rule
        // that the caret is the selection holds again.
        if (hCaret && !bCaretSelected)
            Send(TVM_SELECTITEM, TVGN_CARET, 0);
        m_hSelectAnchor = nullptr;
    }
    return bPrevious;
}

// Fills hwndFrom and idFrom and sends WM_NOTIFY to the tree's owner, else its parent; the reply is
// returned, and 0 when there is no tree window or target.
LRESULT CXTTreeBase::SendNotify(LPNMHDR pNMHDR)
{
    HWND hWnd = TreeHwnd();
    if (!hWnd)
        return 0;
    pNMHDR->hwndFrom = hWnd;
    pNMHDR->idFrom = static_cast<UINT_PTR>(::GetDlgCtrlID(hWnd));
    HWND hTarget = ::GetWindow(hWnd, GW_OWNER);
    if (!hTarget)
        hTarget = ::GetParent(hWnd);
    return hTarget ? ::SendMessage(hTarget, WM_NOTIFY, pNMHDR->idFrom, reinterpret_cast<LPARAM>(pNMHDR)) : 0;
}

// --- mouse -------------------------------------------------------------------

BOOL CXTTreeBase::NextMessage(MSG& msg)
{
    // GetMessage gives 0 for WM_QUIT and -1 on error; either ends the modal loop calling this.
    if (::GetMessage(&msg, nullptr, 0, 0) > 0)
        return TRUE;
    // Whoever runs the outer loop must still see the quit.
    ::PostQuitMessage(static_cast<int>(msg.wParam));
    return FALSE;
}

// TRUE tells the caller to let the control's default handler have the button-down.
BOOL CXTTreeBase::OnButtonDown(BOOL bLeft, UINT nFlags, int x, int y)
{
    if (!m_bMultiSelect)
        return TRUE;
    UINT nHit = 0;
    HTREEITEM hItem = HitTest(CPoint(x, y), &nHit);
    // Expand buttons, and with TVS_CHECKBOXES the left-clicked state icon, are left to the
    // control.
    if ((nHit & TVHT_ONITEMBUTTON) || (bLeft && (nHit & TVHT_ONITEMSTATEICON) && (TreeStyle() & TVS_CHECKBOXES)))
        return TRUE;
    // TrackClick always sets m_bActionDone, so after a click on an item this returns FALSE and the
    // default handler is skipped.
    if (hItem && (nHit & TVHT_ONITEM)) {
        m_bActionDone = FALSE;
        SelectOnButtonDown(hItem, bLeft, nFlags);
        TrackClick(hItem, bLeft, nFlags, x, y);
        return !m_bActionDone;
    }
    // Anywhere else, including the row area beside a label, starts a band.
    TrackRubberBand(nFlags, x, y);
    return FALSE;
}

void CXTTreeBase::SelectOnButtonDown(HTREEITEM hItem, BOOL bLeft, UINT nFlags)
{
    const BOOL bShift = (nFlags & MK_SHIFT) != 0;
    const BOOL bCtrl = (nFlags & MK_CONTROL) != 0;
    // Plain left, Ctrl+left and plain right. An unselected item becomes the only selection at
    // once; a selected item, or Ctrl+left, waits for the release in TrackClick, so a drag keeps a
    // multi-selection intact.
    if ((bLeft && !bShift) || (!bLeft && !bShift && !bCtrl)) {
        if (!bCtrl && !IsSelected(hItem)) {
            SelectAllIgnore(FALSE, hItem);
            SetItemState(hItem, TVIS_SELECTED | TVIS_FOCUSED, TVIS_SELECTED | TVIS_FOCUSED);
        }
        m_hSelectAnchor = nullptr;
    } else if (bLeft) {
        if (!m_hSelectAnchor)
            m_hSelectAnchor = Next(nullptr, TVGN_CARET);
        SelectItems(m_hSelectAnchor ? m_hSelectAnchor : hItem, hItem, !bCtrl);
        SetItemState(hItem, TVIS_FOCUSED, TVIS_FOCUSED);
    } else if (bCtrl && !bShift) {
        m_hSelectAnchor = hItem;
    }
}

// Runs a modal loop under capture until release, drag or loss of capture, then acts on the
// outcome.
void CXTTreeBase::TrackClick(HTREEITEM hItem, BOOL bLeft, UINT nFlags, int x, int y)
{
    HWND hWnd = TreeHwnd();
    const CPoint ptStart(x, y);
    const UINT nUp = bLeft ? WM_LBUTTONUP : WM_RBUTTONUP;
    ::SetCapture(hWnd);
    // Stays lost when capture moves elsewhere or the quit message ends the loop.
    enum { lost, click, drag } result = lost;
    MSG msg{};
    while (::GetCapture() == hWnd && NextMessage(msg)) {
        // The release is taken here and never dispatched, so the control does not see the button
        // go up.
        if (msg.message == nUp) {
            result = click;
            break;
        }
        if (msg.message == WM_MOUSEMOVE && msg.hwnd == hWnd &&
            Dragged(ptStart, CPoint(GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam)))) {
            result = drag;
            break;
        }
        ::TranslateMessage(&msg);
        ::DispatchMessage(&msg);
    }
    if (::GetCapture() == hWnd)
        ::ReleaseCapture();
    m_bActionDone = TRUE;
    if (result == click) {
        // A left release without Shift toggles the item with Ctrl and otherwise makes it the only
        // selection; a right release keeps what SelectOnButtonDown set.
        if (bLeft && !(nFlags & MK_SHIFT)) {
            if (nFlags & MK_CONTROL) {
                SetItemState(hItem, IsSelected(hItem) ? 0 : TVIS_SELECTED, TVIS_SELECTED);
            } else {
                SelectAllIgnore(FALSE, hItem);
                SetItemState(hItem, TVIS_SELECTED, TVIS_SELECTED);
            }
            SetItemState(hItem, TVIS_FOCUSED, TVIS_FOCUSED);
        }
        ::SetFocus(hWnd);
        NMHDR hdr{};
        hdr.code = bLeft ? NM_CLICK : NM_RCLICK;
        SendNotify(&hdr);
    } else if (result == drag) {
        // The dragged item is made selected and focused even within a multi-selection; ptDrag
        // carries the press position, not the current one.
        SetItemState(hItem, TVIS_SELECTED | TVIS_FOCUSED, TVIS_SELECTED | TVIS_FOCUSED);
        if (!(TreeStyle() & TVS_DISABLEDRAGDROP)) {
            NMTREEVIEW nm{};
            nm.hdr.code = bLeft ? TVN_BEGINDRAG : TVN_BEGINRDRAG;
            nm.itemNew.mask = TVIF_HANDLE | TVIF_PARAM | TVIF_STATE;
            nm.itemNew.hItem = hItem;
            Send(TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&nm.itemNew));
            nm.ptDrag = ptStart;
            SendNotify(&nm.hdr);
        }
    }
}

void CXTTreeBase::TrackRubberBand(UINT nFlags, int x, int y)
{
    HWND hWnd = TreeHwnd();
    // With Shift or Ctrl the earlier selection is kept in listSelected as the baseline the band
    // adds to or toggles against.
    const BOOL bKeep = (nFlags & (MK_SHIFT | MK_CONTROL)) != 0;
    ::SetFocus(hWnd);
    ::SetCapture(hWnd);
    CPtrList listSelected;
    if (bKeep)
        GetSelectedList(listSelected);
    ::SetTimer(hWnd, kBandTimer, 75, nullptr);

    // The start is kept in scrolled coordinates, so the band grows while the tree scrolls.
    int cyItem = 0;
    if (HTREEITEM hRoot = Next(nullptr, TVGN_ROOT)) {
        CRect rcRoot;
        if (GetItemRect(hRoot, &rcRoot, FALSE))
            cyItem = rcRoot.Height();
    }
    // Vertical scroll positions count items, so they are turned into pixels with the root row's
    // height. Example: press at y 40, scroll position 3, rows of 16 give 88; after scrolling to 4,
    // ptFrom.y is 88 - 64 = 24, so the band's anchor moves up with the content.
    const CPoint ptStart(x + ::GetScrollPos(hWnd, SB_HORZ), y + ::GetScrollPos(hWnd, SB_VERT) * cyItem);
    const CPoint ptClick(x, y);
    BOOL bStarted = FALSE;
    CRect rcDrawn;

    auto move = [&](CPoint pt) {
        if (!bStarted) {
            if (!Dragged(ptClick, pt))
                return;
            bStarted = TRUE;
            // The band starts only past the drag threshold, and a plain band first drops the whole
            // selection.
            if (!bKeep)
                SelectAll(FALSE);
        }
        // The old frame is erased before scrolling, so scrolling never moves inverted pixels.
        InvertFrame(hWnd, rcDrawn);
        rcDrawn.SetRectEmpty();
        CRect rcClient;
        ::GetClientRect(hWnd, &rcClient);
        // Each call scrolls one line toward a cursor outside the client area.
        if (pt.y < rcClient.top)
            ::SendMessage(hWnd, WM_VSCROLL, SB_LINEUP, 0);
        else if (pt.y >= rcClient.bottom)
            ::SendMessage(hWnd, WM_VSCROLL, SB_LINEDOWN, 0);
        if (pt.x < rcClient.left)
            ::SendMessage(hWnd, WM_HSCROLL, SB_LINELEFT, 0);
        else if (pt.x >= rcClient.right)
            ::SendMessage(hWnd, WM_HSCROLL, SB_LINERIGHT, 0);
        const CPoint ptFrom(ptStart.x - ::GetScrollPos(hWnd, SB_HORZ),
                            ptStart.y - ::GetScrollPos(hWnd, SB_VERT) * cyItem);
        CRect rcBand(ptFrom, pt);
        rcBand.NormalizeRect();
        // Selection uses the whole band; only the drawn frame is clipped to the client area.
        SelectInRect(&rcBand, nFlags, &listSelected);
        rcBand.IntersectRect(&rcBand, &rcClient);
        InvertFrame(hWnd, rcBand);
        rcDrawn = rcBand;
    };

    MSG msg{};
    while (::GetCapture() == hWnd && NextMessage(msg)) {
        // Any button release ends the band.
        if (msg.message == WM_LBUTTONUP || msg.message == WM_RBUTTONUP || msg.message == WM_MBUTTONUP)
            break;
        if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) {
            // Escape clears every selection, the kept baseline included.
            SelectAll(FALSE);
            break;
        }
        if (msg.message == WM_TIMER && msg.hwnd == hWnd && msg.wParam == kBandTimer) {
            CPoint pt;
            ::GetCursorPos(&pt);
            ::ScreenToClient(hWnd, &pt);
            CRect rcClient;
            ::GetClientRect(hWnd, &rcClient);
            // Inside the client area mouse moves drive the band; the tick keeps autoscrolling
            // every 75 ms while the cursor rests outside it.
            if (!rcClient.PtInRect(pt))
                move(pt);
            continue;
        }
        if (msg.message == WM_MOUSEMOVE && msg.hwnd == hWnd) {
            move(CPoint(GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam)));
            continue;
        }
        ::TranslateMessage(&msg);
        ::DispatchMessage(&msg);
    }
    ::KillTimer(hWnd, kBandTimer);
    if (::GetCapture() == hWnd)
        ::ReleaseCapture();
    // Removes the last frame; a click on empty space without a drag and without Shift or Ctrl
    // clears the selection.
    if (bStarted)
        InvertFrame(hWnd, rcDrawn);
    else if (!bKeep)
        SelectAll(FALSE);
}

void CXTTreeBase::SelectInRect(LPCRECT lpRect, UINT nFlags, CPtrList* pSelectedList)
{
    const CRect rcBand(*lpRect);
    for (HTREEITEM h = Next(nullptr, TVGN_ROOT); h; h = Next(h, TVGN_NEXTVISIBLE)) {
        CRect rcItem;
        // m_bBandLabel picks whether the band has to touch the label or just the item's row.
        if (!GetItemRect(h, &rcItem, m_bBandLabel))
            continue;
        CRect rcCommon;
        const BOOL bInside = rcCommon.IntersectRect(&rcItem, &rcBand);
        const BOOL bSelected = IsSelected(h);
        POSITION pos = pSelectedList ? pSelectedList->Find(h) : nullptr;
        // Inside the band an item not selected and not in the baseline is selected; with Ctrl a
        // baseline item inside is deselected. Outside, each item returns to its baseline state.
        // Example with Ctrl, baseline {B}, band over B and C: C selected, B deselected; once the
        // band leaves B it is selected again.
        if (bInside) {
            if (!bSelected && !pos)
                SetItemState(h, TVIS_SELECTED, TVIS_SELECTED);
            else if ((nFlags & MK_CONTROL) && pos && bSelected)
                SetItemState(h, 0, TVIS_SELECTED);
            // With Shift an item inside the band is dropped from the baseline, so if the band
            // later leaves it, it is deselected rather than restored.
            if ((nFlags & MK_SHIFT) && pos)
                pSelectedList->RemoveAt(pos);
        } else if (bSelected && !pos) {
            SetItemState(h, 0, TVIS_SELECTED);
        } else if (!bSelected && pos) {
            SetItemState(h, TVIS_SELECTED, TVIS_SELECTED);
        }
    }
    ::UpdateWindow(TreeHwnd());
}

void CXTTreeBase::OnLButtonDown(UINT nFlags, CPoint point)
{
    // In single-select mode the control handles the click alone.
    if (!m_bMultiSelect) {
        m_pTreeCtrl->DefWindowProc(WM_LBUTTONDOWN, nFlags, MAKELPARAM(point.x, point.y));
        return;
    }
    UINT nHit = 0;
    HTREEITEM hItem = HitTest(point, &nHit);
    const BOOL bControl = (nHit & TVHT_ONITEMBUTTON) ||
                          ((nHit & TVHT_ONITEMSTATEICON) && (TreeStyle() & TVS_CHECKBOXES));
    const HTREEITEM hCaret = Next(nullptr, TVGN_CARET);
    if (!bControl && (TreeStyle() & TVS_EDITLABELS)) {
        // A second plain click on the caret's label, with m_bOkToEdit still set, makes it the only
        // selection and lets the control start label editing.
        if (!(nFlags & (MK_SHIFT | MK_CONTROL)) && (nHit & TVHT_ONITEMLABEL) && hItem == hCaret && m_bOkToEdit) {
            SelectAllIgnore(FALSE, hItem);
            SelectItem(hItem);
            m_pTreeCtrl->DefWindowProc(WM_LBUTTONDOWN, nFlags, MAKELPARAM(point.x, point.y));
            return;
        }
    }
    if (OnButtonDown(TRUE, nFlags, point.x, point.y))
        m_pTreeCtrl->DefWindowProc(WM_LBUTTONDOWN, nFlags, MAKELPARAM(point.x, point.y));
    // The next plain click on the caret's label edits it once the caret stayed there.
    m_bOkToEdit = hItem && (nHit & TVHT_ONITEM) && Next(nullptr, TVGN_CARET) == hItem;
}

void CXTTreeBase::OnRButtonDown(UINT, CPoint point)
{
    UINT nHit = 0;
    HTREEITEM hItem = HitTest(point, &nHit);
    if (!hItem || !(nHit & TVHT_ONITEM)) {
        if (m_bMultiSelect)
            SelectAll(FALSE);
    } else if (!IsSelected(hItem)) {
        if (m_bMultiSelect)
            SelectAll(FALSE);
        SelectItem(hItem);
    }
    NMHDR hdr{};
    hdr.code = NM_RCLICK;
    // A zero reply means no handler took the click; the cursor's screen position goes in lParam as
    // for a real context-menu request.
    if (!SendNotify(&hdr)) {
        // Nobody took the click: the tree asks for its context menu, as it
        // does after its own right click.
        CPoint pt;
        ::GetCursorPos(&pt);
        ::SendMessage(TreeHwnd(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(TreeHwnd()), MAKELPARAM(pt.x, pt.y));
    }
}

// --- keys, focus, size, hot tracking ----------------------------------------

void CXTTreeBase::OnKeyDown(UINT nChar)
{
    const MSG* pMsg = CWnd::GetCurrentMessage();
    const WPARAM wParam = nChar;
    // The original lParam is passed on, so the default handler still gets the key's repeat count
    // and flags.
    const LPARAM lParam = pMsg ? pMsg->lParam : 0;
    if (!m_bMultiSelect || (nChar != VK_UP && nChar != VK_DOWN)) {
        m_pTreeCtrl->DefWindowProc(WM_KEYDOWN, wParam, lParam);
        return;
    }
    const BOOL bShift = ::GetKeyState(VK_SHIFT) < 0;
    const BOOL bCtrl = ::GetKeyState(VK_CONTROL) < 0;
    const HTREEITEM hCaret = Next(nullptr, TVGN_CARET);
    if (!m_hSelectAnchor)
        m_hSelectAnchor = hCaret;
    // Plain arrows: the anchor is dropped, and the selection is first reduced to what the control
    // expects before its default handler moves the caret.
    if (!bShift && !bCtrl) {
        m_hSelectAnchor = nullptr;
        int nSelected = 0;
        // Counting stops at 2; only "fewer than two" matters.
        for (HTREEITEM h = GetFirstSelectedItem(); h && nSelected < 2; h = GetNextSelectedItem(h))
            ++nSelected;
        if (nSelected < 2) {
            HTREEITEM hItem = hCaret ? hCaret : GetFirstSelectedItem();
            // With no caret and nothing selected the key only puts focus on the root; it does not
            // move.
            if (!hItem) {
                FocusItem(Next(nullptr, TVGN_ROOT));
                return;
            }
            SelectItem(hItem);
        } else {
            // With two or more selected all are cleared; the default move then selects the new
            // caret, leaving a single selection.
            SelectAll(FALSE);
        }
        m_pTreeCtrl->DefWindowProc(WM_KEYDOWN, wParam, lParam);
        return;
    }
    // With Shift or Ctrl the caret moves without the control's selection rules.
    HTREEITEM hTarget = hCaret ? Next(hCaret, nChar == VK_DOWN ? TVGN_NEXTVISIBLE : TVGN_PREVIOUSVISIBLE) : nullptr;
    if (!hTarget)
        hTarget = hCaret ? hCaret : Next(nullptr, TVGN_ROOT);
    if (!hTarget)
        return;
    // Shift selects anchor to target and deselects the rest; Ctrl alone only moves focus.
    if (bShift)
        SelectItems(m_hSelectAnchor ? m_hSelectAnchor : hTarget, hTarget, TRUE);
    FocusItem(hTarget);
    // The default handler is skipped here, so the new caret is scrolled into view by hand.
    Send(TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(hTarget));
}

void CXTTreeBase::OnFocusChange()
{
    if (!m_bMultiSelect)
        return;
    // Selected labels are painted in different colours with and without focus, so each is
    // invalidated when focus changes.
    for (HTREEITEM h = GetFirstSelectedItem(); h; h = GetNextSelectedItem(h)) {
        CRect rc;
        if (GetItemRect(h, &rc, TRUE))
            ::InvalidateRect(TreeHwnd(), &rc, FALSE);
    }
}

void CXTTreeBase::OnSize()
{
    // While a label is edited the edit box is moved back onto the label after a resize, keeping
    // its own size.
    if (!m_htiEdit || !(TreeStyle() & TVS_EDITLABELS))
        return;
    HWND hEdit = reinterpret_cast<HWND>(Send(TVM_GETEDITCONTROL));
    CRect rcLabel;
    if (!hEdit || !GetItemRect(m_htiEdit, &rcLabel, TRUE))
        return;
    CRect rcEdit;
    ::GetWindowRect(hEdit, &rcEdit);
    ::SetWindowPos(hEdit, nullptr, rcLabel.left - 3, rcLabel.top - 1, rcEdit.Width(), rcEdit.Height(),
                   SWP_NOZORDER | SWP_NOACTIVATE);
}

void CXTTreeBase::SetHot(HTREEITEM hItem, BOOL bHot)
{
    if (!hItem)
        return;
    TVITEM item{};
    item.mask = TVIF_STATE | TVIF_HANDLE;
    item.hItem = hItem;
    // XT_TVIS_HOT is kept in the item's state bits; the whole row is invalidated so DoPaint
    // redraws its underline and colour.
    item.state = bHot ? XT_TVIS_HOT : 0;
    item.stateMask = XT_TVIS_HOT;
    Send(TVM_SETITEM, 0, reinterpret_cast<LPARAM>(&item));
    CRect rc;
    if (GetItemRect(hItem, &rc, FALSE))
        ::InvalidateRect(TreeHwnd(), &rc, FALSE);
}

void CXTTreeBase::OnMouseMove(CPoint point)
{
    if (!(TreeStyle() & TVS_TRACKSELECT))
        return;
    UINT nHit = 0;
    HTREEITEM hItem = HitTest(point, &nHit);
    // Hits beside the label or on buttons count as no item, which clears the hot item.
    if (!(nHit & TVHT_ONITEM))
        hItem = nullptr;
    // Only a change of hot item touches state, so moving within one label causes no repaint.
    if (hItem != m_htiLast) {
        SetHot(m_htiLast, FALSE);
        SetHot(hItem, TRUE);
        m_htiLast = hItem;
    }
    ::SetTimer(TreeHwnd(), kHotTimer, 55, nullptr);
}

void CXTTreeBase::OnTimer(UINT_PTR)
{
    HWND hWnd = TreeHwnd();
    ::KillTimer(hWnd, kHotTimer);
    CPoint pt;
    ::GetCursorPos(&pt);
    CRect rc;
    ::GetWindowRect(hWnd, &rc);
    // While the cursor stays over the window nothing changes.
    if (rc.PtInRect(pt))
        return;
    // Walks the whole tree, collapsed branches too, so no hot bit is left anywhere.
    for (HTREEITEM h = GetNextItem(nullptr); h; h = GetNextItem(h))
        if (GetItemState(h, XT_TVIS_HOT) & XT_TVIS_HOT)
            SetHot(h, FALSE);
    m_htiLast = nullptr;
}

void CXTTreeBase::OnNcMouseMove(UINT nHitTest)
{
    // Moving over the border unhots the first visible item.
    if (nHitTest == HTBORDER)
        SetHot(Next(nullptr, TVGN_FIRSTVISIBLE), FALSE);
}

void CXTTreeBase::OnItemExpanding(NMHDR* pNMHDR, LRESULT* pResult)
{
    *pResult = 0;
    auto* pNM = reinterpret_cast<NMTREEVIEW*>(pNMHDR);
    // Only collapses in multi-select mode need work here.
    if (!m_bMultiSelect || (pNM->action != TVE_COLLAPSE && pNM->action != TVE_COLLAPSERESET))
        return;
    HTREEITEM hItem = pNM->itemNew.hItem;
    // Descendants being hidden are deselected; when the caret was among them and the item itself
    // is unselected, focus moves to the item.
    if (SelectChildren(hItem, FALSE, TRUE) && !IsSelected(hItem))
        FocusItem(hItem);
}

void CXTTreeBase::OnDeleteItem(NMHDR* pNMHDR)
{
    HTREEITEM hItem = reinterpret_cast<NMTREEVIEW*>(pNMHDR)->itemOld.hItem;
    // Drops the item's stored style and any handle field pointing at it, so no later call uses a
    // deleted item's handle.
    m_mapStyles.erase(hItem);
    if (m_hSelectAnchor == hItem)
        m_hSelectAnchor = nullptr;
    if (m_htiLast == hItem)
        m_htiLast = nullptr;
    if (m_htiEdit == hItem)
        m_htiEdit = nullptr;
}

// --- painting ----------------------------------------------------------------

void CXTTreeBase::DoPaint(CDC* pDC, BOOL bDrawItems)
{
    HWND hWnd = TreeHwnd();
    const BOOL bEnabled = ::IsWindowEnabled(hWnd);
    const DWORD dwStyle = TreeStyle();
    COLORREF clrBack = static_cast<COLORREF>(Send(TVM_GETBKCOLOR));
    // CLR_NONE means the control uses the system colour, which is resolved here.
    if (clrBack == CLR_NONE)
        clrBack = Color(COLOR_WINDOW);
    COLORREF clrText = static_cast<COLORREF>(Send(TVM_GETTEXTCOLOR));
    if (clrText == CLR_NONE)
        clrText = Color(COLOR_WINDOWTEXT);
    // A disabled tree always uses button-face background and grey text.
    if (!bEnabled) {
        clrBack = Color(COLOR_BTNFACE);
        clrText = Color(COLOR_GRAYTEXT);
    }
    CRect rcClient;
    ::GetClientRect(hWnd, &rcClient);
    CXTMemDC memDC(pDC, rcClient, clrBack);
    // The control paints into memDC through WM_PAINT with the DC in wParam; the labels are then
    // drawn again on top.
    m_pTreeCtrl->DefWindowProc(WM_PAINT, reinterpret_cast<WPARAM>(memDC.GetSafeHdc()), 0);
    if (!bDrawItems)
        return;

    const BOOL bFocus = ::GetFocus() == hWnd;
    const BOOL bShowSelAlways = (dwStyle & TVS_SHOWSELALWAYS) != 0;
    const HTREEITEM hCaret = Next(nullptr, TVGN_CARET);
    // On Win95 and NT4, as XTOSVersionInfo reports them, hot text uses COLOR_HIGHLIGHT instead of
    // COLOR_HOTLIGHT.
    const BOOL bOldSystem = XTOSVersionInfo().IsWin95() || XTOSVersionInfo().IsWinNT4();
    HFONT hTreeFont = reinterpret_cast<HFONT>(Send(WM_GETFONT));
    if (!hTreeFont)
        hTreeFont = static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
    LOGFONT lfTree{};
    ::GetObjectA(hTreeFont, sizeof lfTree, &lfTree);
    memDC.SetBkMode(TRANSPARENT);

    // One more than the visible count covers a partly shown last row.
    const UINT nCount = static_cast<UINT>(Send(TVM_GETVISIBLECOUNT)) + 1;
    HTREEITEM hItem = Next(nullptr, TVGN_FIRSTVISIBLE);
    for (UINT i = 0; hItem && i < nCount; ++i, hItem = Next(hItem, TVGN_NEXTVISIBLE)) {
        CRect rcLabel;
        if (!GetItemRect(hItem, &rcLabel, TRUE))
            continue;
        const UINT nState = GetItemState(hItem, TVIS_SELECTED | TVIS_DROPHILITED | XT_TVIS_HOT | TVIS_FOCUSED);
        const BOOL bMarked = (nState & (TVIS_SELECTED | TVIS_DROPHILITED)) != 0;
        COLORREF clrItemBack = clrBack;
        COLORREF clrItemText = clrText;
        // Marked items use highlight colours with focus, button-face colours without focus when
        // TVS_SHOWSELALWAYS is set, and plain colours otherwise.
        if (bMarked) {
            if (bFocus) {
                clrItemBack = bEnabled ? Color(COLOR_HIGHLIGHT) : Color(COLOR_GRAYTEXT);
                clrItemText = bEnabled ? Color(COLOR_HIGHLIGHTTEXT) : Color(COLOR_BTNFACE);
            } else if (bShowSelAlways) {
                clrItemBack = bEnabled ? Color(COLOR_BTNFACE) : Color(COLOR_GRAYTEXT);
                clrItemText = bEnabled ? Color(COLOR_WINDOWTEXT) : Color(COLOR_BTNFACE);
            }
        }
        LOGFONT lf = lfTree;
        // When the item has no own font lf keeps the tree's font.
        const BOOL bOwnFont = GetItemFont(hItem, &lf);
        (void)bOwnFont;
        if (GetItemBold(hItem))
            lf.lfWeight = FW_BOLD;
        const COLORREF clrOwn = GetItemColor(hItem);
        // An item's own colour applies only when it is neither marked nor disabled.
        if (!bMarked && bEnabled && clrOwn != 0xFFFFFFFF)
            clrItemText = clrOwn;
        // A hot item is underlined, and recoloured only when unmarked.
        if ((dwStyle & TVS_TRACKSELECT) && (nState & XT_TVIS_HOT)) {
            lf.lfUnderline = TRUE;
            if (!bMarked)
                clrItemText = Color(bOldSystem ? COLOR_HIGHLIGHT : COLOR_HOTLIGHT);
        }
        if (hItem == m_htiEdit)
            clrItemBack = clrItemText = clrBack;

        CFont font;
        font.CreateFontIndirect(&lf);
        CFont* pOldFont = memDC.SelectObject(&font);
        const CString strText = GetItemText(hItem);
        const CSize size = memDC.GetTextExtent(strText);
        // The label rectangle is widened to the measured text plus 2 when a bold or custom font is
        // wider than the control's own layout.
        if (size.cx + 2 > rcLabel.Width())
            rcLabel.right = rcLabel.left + size.cx + 2;
        // Every label is redrawn whole, so a wider font never leaves the control's text behind.
        memDC.FillSolidRect(&rcLabel, clrItemBack);
        memDC.SetTextColor(clrItemText);
        // Centred in the label rectangle, which matches the control's placement when the rectangle
        // was not widened.
        memDC.DrawText(strText, &rcLabel, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        memDC.SelectObject(pOldFont);
        // The focus rectangle marks the caret only when the tree has focus, is enabled and no
        // label is being edited.
        if (hItem == hCaret && bEnabled && bFocus && !m_htiEdit)
            memDC.DrawFocusRect(&rcLabel);
    }
}

// --- the window's messages ---------------------------------------------------

BOOL CXTTreeBase::PreTranslateTreeKey(MSG* pMsg)
{
    if (pMsg->message != WM_KEYDOWN)
        return FALSE;
    if (TreeStyle() & TVS_EDITLABELS) {
        // TRUE tells the caller the message is fully handled, so no further translation runs.
        if (HWND hEdit = reinterpret_cast<HWND>(Send(TVM_GETEDITCONTROL))) {
            // Enter and Esc must reach the label editor, not the dialog keys.
            ::TranslateMessage(pMsg);
            ::DispatchMessage(pMsg);
            (void)hEdit;
            return TRUE;
        }
    }
    // Enter on the tree toggles the caret's expansion; FALSE lets the key go on to normal
    // handling.
    if (pMsg->wParam == VK_RETURN && pMsg->hwnd == TreeHwnd())
        if (HTREEITEM hCaret = Next(nullptr, TVGN_CARET))
            Send(TVM_EXPAND, TVE_TOGGLE, reinterpret_cast<LPARAM>(hCaret));
    return FALSE;
}

BOOL CXTTreeBase::PreTranslateMessage(MSG* pMsg)
{
    if (PreTranslateTreeKey(pMsg))
        return TRUE;
    // Calls CWnd's version directly, not any override in the control's own class.
    return m_pTreeCtrl ? m_pTreeCtrl->CWnd::PreTranslateMessage(pMsg) : FALSE;
}

BOOL CXTTreeBase::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    auto* pNMHDR = reinterpret_cast<NMHDR*>(lParam);
    HWND hTip = reinterpret_cast<HWND>(Send(TVM_GETTOOLTIPS));
    // A tooltip about to show is raised to the top of the z-order so sibling windows do not hide
    // it.
    if (pNMHDR && hTip && pNMHDR->hwndFrom == hTip && pNMHDR->code == TTN_SHOW)
        ::SetWindowPos(hTip, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    return m_pTreeCtrl ? m_pTreeCtrl->CWnd::OnNotify(wParam, lParam, pResult) : FALSE;
}

// TRUE means the message was handled here, with its result in *pResult; FALSE sends it on to
// normal processing.
BOOL CXTTreeBase::OnTreeWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (!m_pTreeCtrl)
        return FALSE;
    const CPoint point(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
    LRESULT lResult = 0;
    switch (message) {
    case WM_LBUTTONDOWN:
        OnLButtonDown(static_cast<UINT>(wParam), point);
        break;
    case WM_RBUTTONDOWN:
        OnRButtonDown(static_cast<UINT>(wParam), point);
        break;
    // The default handler runs first so the focus state is current when selected labels are
    // invalidated.
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        lResult = m_pTreeCtrl->DefWindowProc(message, wParam, lParam);
        OnFocusChange();
        break;
    case WM_KEYDOWN:
        OnKeyDown(static_cast<UINT>(wParam));
        break;
    case WM_SIZE:
        lResult = m_pTreeCtrl->DefWindowProc(message, wParam, lParam);
        OnSize();
        break;
    case WM_MOUSEMOVE:
        lResult = m_pTreeCtrl->DefWindowProc(message, wParam, lParam);
        OnMouseMove(point);
        break;
    case WM_TIMER:
        // Band timer messages never arrive here; every timer other than the hot-tracking one is
        // passed on.
        if (wParam != kHotTimer)
            return FALSE;
        OnTimer(wParam);
        break;
    case WM_NCMOUSEMOVE:
        OnNcMouseMove(static_cast<UINT>(wParam));
        lResult = m_pTreeCtrl->DefWindowProc(message, wParam, lParam);
        break;
    case WM_PAINT: {
        // The CPaintDC validates the update region; DoPaint does all drawing.
        CPaintDC dc(m_pTreeCtrl);
        DoPaint(&dc, TRUE);
        break;
    }
    default:
        return FALSE;
    }
    if (pResult)
        *pResult = lResult;
    return TRUE;
}

BOOL CXTTreeBase::OnTreeChildNotify(UINT message, WPARAM, LPARAM lParam, LRESULT* pResult)
{
    if (message != WM_NOTIFY)
        return FALSE;
    auto* pNMHDR = reinterpret_cast<NMHDR*>(lParam);
    switch (pNMHDR->code) {
    case TVN_BEGINLABELEDIT:
        // m_htiEdit is what DoPaint blanks and OnSize keeps the edit box over.
        m_htiEdit = reinterpret_cast<NMTVDISPINFO*>(pNMHDR)->item.hItem;
        break;
    case TVN_ENDLABELEDIT:
        m_htiEdit = nullptr;
        break;
    case TVN_ITEMEXPANDING: {
        // The result is discarded; collapsing is never cancelled here.
        LRESULT lResult = 0;
        OnItemExpanding(pNMHDR, &lResult);
        break;
    }
    case TVN_DELETEITEM:
        OnDeleteItem(pNMHDR);
        break;
    default:
        break;
    }
    // The parent still hears of every notification.
    (void)pResult;
    return FALSE;
}
