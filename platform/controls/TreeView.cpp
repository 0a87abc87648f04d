/*
 * Implements a tree-view control. A Tree per window owns every Node through an unordered_map keyed
 * by handle, and links them into sibling lists under each parent or under the tree itself for the
 * root level. Rows are not stored: VisibleItems rebuilds the depth-first list of items under
 * expanded parents on each use, and `top` indexes that list for scrolling, hit testing and
 * painting. Many steps send a notification to the parent and then look the node up again by
 * handle, because the parent may delete items inside its handler. Tree::Handle dispatches messages
 * to free functions, label editing runs through a subclassed edit child, and painting offers the
 * parent custom-draw hooks.
 */
#include "platform/controls/TreeView.h"

#include "platform/controls/Control.h"

#include "platform/controls/Edit.h"
#include "platform/controls/ListViewScroll.h"
#include "platform/controls/ToolTip.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/ImageList.h"
#include "platform/win/User.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace tavrin::controls {
namespace {

// Size of the buffer lent to the parent when it supplies a label through TVN_GETDISPINFOA.
constexpr int kTextBuffer = 260;
// Pixels per level of depth, and also the width of the button and line column.
constexpr int kDefaultIndent = 19;
// Timer that delays a label edit past the double-click time.
constexpr UINT_PTR kEditTimer = 42;
// Window property on the edit child that holds its window procedure from before subclassing.
const char kEditProcProp[] = "TavrinTreeEditProc";

// One item. first and last are its children, next and prev its siblings, and parent is null at the
// root level.
struct Node {
    HTREEITEM handle = nullptr;
    Node* parent = nullptr;
    Node* first = nullptr;
    Node* last = nullptr;
    Node* next = nullptr;
    Node* prev = nullptr;
    std::string text;
    // When set, the label is asked of the parent on each use and text stays empty.
    bool textCallback = false;
    int image = 0;
    int selectedImage = 0;
    int children = 0; // as the caller set it; -2 when never set
    LPARAM lParam = 0;
    UINT state = 0; // every bit kept, also those the control does not know
};

// A shown row together with its depth, where root items are level 0.
struct Visible {
    Node* node;
    int level;
};

// Per-window state. The nodes map owns every Node, and caret, drop and hot point into it, so
// DeleteSubtree clears them before a node is erased.
struct Tree {
    explicit Tree(HWND window) : hwnd(window) {}
    ~Tree()
    {
        if (boldFont)
            DeleteObject(boldFont);
    }
    Tree(const Tree&) = delete;
    Tree& operator=(const Tree&) = delete;
    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
    HWND hwnd = nullptr;
    std::unordered_map<HTREEITEM, std::unique_ptr<Node>> nodes;
    // Only ever increments, so a deleted item's handle is never handed out again.
    ULONG_PTR nextId = 1;
    Node* first = nullptr;
    Node* last = nullptr;
    Node* caret = nullptr;
    Node* drop = nullptr;
    Node* hot = nullptr;
    // top is an index into VisibleItems and scrollX is a pixel offset. ClampScroll keeps top in
    // range.
    int top = 0;
    int scrollX = 0;
    int indent = kDefaultIndent;
    int itemHeight = 0; // 0: from the font
    HFONT font = nullptr;
    HFONT boldFont = nullptr;
    HIMAGELIST images = nullptr;
    HIMAGELIST stateImages = nullptr;
    // CLR_NONE for bk and text means the system colour. For the line colour, CLR_DEFAULT means the
    // gray-text colour.
    COLORREF bk = CLR_NONE, text = CLR_NONE, line = CLR_DEFAULT;
    HWND edit = nullptr;
    HTREEITEM editing = nullptr;
    // Set while EndEdit runs, so focus loss during the edit's destruction does not end the edit a
    // second time.
    bool ending = false;
    HWND tooltip = nullptr;
    // The item under the current button press, kept across capture until release. pressPoint, in
    // client coordinates, is the origin for the drag threshold.
    HTREEITEM pressed = nullptr;
    POINT pressPoint{0, 0};
    bool pressRight = false;
    bool dragged = false;
    // Set when a press lands on the label of the item that already has the caret while the tree
    // had focus. Only such a press can start a label edit on release.
    bool pressOnCaret = false;
    // Whether the tree had the focus when the press that follows asked
    // WM_MOUSEACTIVATE: the view around it may give it the focus on that
    // question, and the click that brings the focus edits no label.
    bool activateAsked = false;
    bool focusWhenAsked = false;
    // The item waiting for kEditTimer before its label edit begins.
    HTREEITEM pendingEdit = nullptr;
    // Cleared by WM_SETREDRAW FALSE. While false, Invalidate does nothing.
    bool redraw = true;
};

// Gives null for a null handle and for any handle not in the map, including those of deleted
// items. This is why callers look up again after each notification.
Node* Find(const Tree& t, HTREEITEM handle)
{
    if (!handle)
        return nullptr;
    auto it = t.nodes.find(handle);
    return it == t.nodes.end() ? nullptr : it->second.get();
}

Node* FirstChild(const Tree& t, const Node* n)
{
    return n ? n->first : t.first;
}

bool Expanded(const Node* n)
{
    return (n->state & TVIS_EXPANDED) != 0;
}

bool HasChildren(const Node* n)
{
    // Actual children, a positive count the caller declared, or I_CHILDRENCALLBACK all count. The
    // unset value -2 counts as none.
    return n->first || n->children > 0 || n->children == I_CHILDRENCALLBACK;
}

void Invalidate(Tree& t)
{
    if (t.redraw)
        InvalidateRect(t.hwnd, nullptr, TRUE);
}

// Builds the list with an explicit stack, pushing siblings last-to-first so the first one pops
// first, and descends only into expanded items. For example, roots A (expanded, with A1 and A2)
// and B give A/0, A1/1, A2/1, B/0.
std::vector<Visible> VisibleItems(const Tree& t)
{
    std::vector<Visible> out;
    std::vector<Visible> stack;
    for (Node* n = t.last; n; n = n->prev)
        stack.push_back({n, 0});
    while (!stack.empty()) {
        Visible v = stack.back();
        stack.pop_back();
        out.push_back(v);
        if (Expanded(v.node))
            for (Node* c = v.node->last; c; c = c->prev)
                stack.push_back({c, v.level + 1});
    }
    return out;
}

// Linear search. Gives -1 for an item that is hidden under a collapsed parent or absent.
int IndexOf(const std::vector<Visible>& visible, const Node* n)
{
    for (size_t i = 0; i < visible.size(); ++i)
        if (visible[i].node == n)
            return static_cast<int>(i);
    return -1;
}

HFONT Font(const Tree& t)
{
    return ControlFont(t.font);
}

// An explicit height wins. Otherwise the font's line height plus 3 is raised to the icon height.
// For example, a 13-pixel font with 16-pixel icons gives 16, and a 16-pixel font gives 19.
int ItemHeight(const Tree& t)
{
    if (t.itemHeight > 0)
        return t.itemHeight;
    int h = FontLineHeight(t.font) + 3;
    int cx = 0, cy = 0;
    if (t.images && ImageList_GetIconSize(t.images, &cx, &cy))
        h = std::max(h, cy);
    return h;
}

RECT Client(const Tree& t)
{
    RECT rc;
    GetClientRect(t.hwnd, &rc);
    return rc;
}

// Counts only whole rows. For example, a client 100 pixels high with 16-pixel rows gives 6, and
// the partly shown seventh row is not counted.
int VisibleCount(const Tree& t)
{
    return std::max(0, static_cast<int>(Client(t).bottom) / ItemHeight(t));
}

// Left edge of an item's icon (or label) at a level.
int ItemLeft(const Tree& t, int level)
{
    const DWORD style = Style(t);
    // With TVS_LINESATROOT plus lines or buttons, root items get a column for their own button or
    // line, so every level shifts right by one indent. For example, indent 19, level 2 and scrollX
    // 10 give -10 + 19×3 = 47.
    const bool rootSpace = (style & TVS_LINESATROOT) && (style & (TVS_HASLINES | TVS_HASBUTTONS));
    return -t.scrollX + t.indent * (level + (rootSpace ? 1 : 0));
}

int IconWidth(const Tree& t)
{
    int cx = 0, cy = 0;
    if (t.images && ImageList_GetIconSize(t.images, &cx, &cy))
        return cx + 3;
    return 0;
}

// A callback label is fetched on every call, so drawing, measuring and hit testing each ask the
// parent again. FinishDisplayText is given the buffer and whatever pointer the parent left in
// pszText.
std::string Label(Tree& t, Node* n)
{
    if (!n->textCallback)
        return n->text;
    char buffer[kTextBuffer] = "";
    NMTVDISPINFOA disp{};
    disp.item.mask = TVIF_TEXT;
    disp.item.hItem = n->handle;
    disp.item.state = n->state;
    disp.item.lParam = n->lParam;
    disp.item.pszText = buffer;
    disp.item.cchTextMax = kTextBuffer;
    SendNotify(t.hwnd, TVN_GETDISPINFOA, &disp.hdr);
    FinishDisplayText(buffer, kTextBuffer, disp.item.pszText);
    return buffer;
}

// The bold font is built from the current font on first need and cached until WM_SETFONT or
// destruction deletes it.
HFONT LabelFont(Tree& t, const Node* n)
{
    if (!(n->state & TVIS_BOLD))
        return Font(t);
    if (!t.boldFont) {
        LOGFONTA lf{};
        GetObjectA(Font(t), sizeof lf, &lf);
        lf.lfWeight = FW_BOLD;
        t.boldFont = CreateFontIndirectA(&lf);
    }
    return t.boldFont;
}

RECT RowRect(const Tree& t, int index)
{
    const int h = ItemHeight(t);
    // Rows above top get a negative y. For example, index 5 with top 2 and 16-pixel rows gives 48
    // to 64.
    const int y = (index - t.top) * h;
    return RECT{0, y, Client(t).right, y + h};
}

RECT LabelRect(Tree& t, const Visible& v, int index)
{
    const RECT row = RowRect(t, index);
    const int left = ItemLeft(t, v.level) + IconWidth(t);
    // The label box is the measured text plus 6 pixels of padding. Painting and hit testing use
    // the same width.
    const int width = TextWidth(LabelFont(t, v.node), Label(t, v.node)) + 6;
    return RECT{left, row.top, left + width, row.bottom};
}

void ClampScroll(Tree& t)
{
    const int count = static_cast<int>(VisibleItems(t).size());
    // top ranges from 0 to count minus the whole rows that fit. For example, 20 rows with 6
    // fitting gives a highest top of 14.
    t.top = std::clamp(t.top, 0, std::max(0, count - VisibleCount(t)));
    SetControlScroll(t.hwnd, SB_VERT, count - 1, VisibleCount(t), t.top);
}

void ScrollTo(Tree& t, int top, int x)
{
    const int oldTop = t.top, oldX = t.scrollX;
    t.top = top;
    // Only the left bound of scrollX is enforced here. OnScroll limits the right side itself.
    t.scrollX = std::max(0, x);
    ClampScroll(t);
    if (t.top != oldTop || t.scrollX != oldX)
        Invalidate(t);
}

// A null node gives an all-zero item. Otherwise the full state is reported, with every bit in
// stateMask.
TVITEMA Describe(const Node* n)
{
    TVITEMA item{};
    if (!n)
        return item;
    item.mask = TVIF_HANDLE | TVIF_STATE | TVIF_PARAM;
    item.hItem = n->handle;
    item.state = n->state;
    item.stateMask = 0xFFFFFFFFu;
    item.lParam = n->lParam;
    return item;
}

// Returns the parent's answer, which for the *ING codes is nonzero to refuse the change.
LRESULT NotifyTree(Tree& t, UINT code, UINT action, const Node* oldNode, const Node* newNode, POINT pt = POINT{0, 0})
{
    NMTREEVIEWA nm{};
    nm.action = action;
    nm.itemOld = Describe(oldNode);
    nm.itemNew = Describe(newNode);
    nm.ptDrag = pt;
    return SendNotify(t.hwnd, code, &nm.hdr);
}

bool Expand(Tree& t, HTREEITEM handle, UINT action, bool notify = true);

// Opens every collapsed ancestor and scrolls the item into view.
bool EnsureVisible(Tree& t, HTREEITEM handle)
{
    Node* n = Find(t, handle);
    if (!n)
        return false;
    std::vector<HTREEITEM> ancestors;
    for (Node* p = n->parent; p; p = p->parent)
        ancestors.push_back(p->handle);
    for (auto it = ancestors.rbegin(); it != ancestors.rend(); ++it) {
        Node* p = Find(t, *it);
        if (p && !Expanded(p))
            Expand(t, *it, TVE_EXPAND);
    }
    n = Find(t, handle);
    if (!n)
        return false;
    const auto visible = VisibleItems(t);
    const int index = IndexOf(visible, n);
    if (index < 0)
        return false;
    const int page = std::max(1, VisibleCount(t));
    if (index < t.top)
        ScrollTo(t, index, t.scrollX);
    else if (index >= t.top + page)
        ScrollTo(t, index - page + 1, t.scrollX);
    return true;
}

// Moves the caret. The parent may refuse; it hears of the change at once.
bool SelectCaret(Tree& t, HTREEITEM handle, UINT action)
{
    Node* n = Find(t, handle);
    if (handle && !n)
        return false;
    if (n == t.caret) {
        if (n)
            EnsureVisible(t, handle);
        return true;
    }
    // A nonzero answer to TVN_SELCHANGINGA refuses the move, and the caret stays where it was.
    if (NotifyTree(t, TVN_SELCHANGINGA, action, t.caret, n))
        return false;
    // The target is looked up again, since the parent may have deleted it while answering.
    n = Find(t, handle);
    if (handle && !n)
        return false;
    Node* old = t.caret;
    if (old)
        old->state &= ~static_cast<UINT>(TVIS_SELECTED);
    t.caret = n;
    if (n) {
        n->state |= TVIS_SELECTED;
        EnsureVisible(t, handle);
    }
    Invalidate(t);
    NotifyTree(t, TVN_SELCHANGEDA, action, old, Find(t, handle));
    return true;
}

void DeleteSubtree(Tree& t, Node* n, bool notify);

// Only the expand and collapse bits of the action count, and TVE_TOGGLE is both bits, which is
// resolved to one of them here. Expanding an expanded item, or collapsing a collapsed one without
// TVE_COLLAPSERESET, succeeds without notifying. Expanding an item with no children fails.
bool Expand(Tree& t, HTREEITEM handle, UINT action, bool notify)
{
    Node* n = Find(t, handle);
    if (!n)
        return false;
    UINT code = action & (TVE_COLLAPSE | TVE_EXPAND);
    if (code == TVE_TOGGLE)
        code = Expanded(n) ? TVE_COLLAPSE : TVE_EXPAND;
    if (code == TVE_EXPAND) {
        if (Expanded(n))
            return true;
        if (!HasChildren(n))
            return false;
    } else if (code == TVE_COLLAPSE) {
        if (!Expanded(n) && !(action & TVE_COLLAPSERESET))
            return true;
    } else {
        return false;
    }
    // notify == false skips both the expanding and the expanded notification.
    if (notify && NotifyTree(t, TVN_ITEMEXPANDINGA, code, nullptr, n))
        return false;
    n = Find(t, handle);
    if (!n)
        return false;
    if (code == TVE_EXPAND) {
        // TVIS_EXPANDEDONCE is set on every expansion and cleared only by TVE_COLLAPSERESET.
        n->state |= TVIS_EXPANDED | TVIS_EXPANDEDONCE;
    } else {
        n->state &= ~static_cast<UINT>(TVIS_EXPANDED);
        // A caret inside the branch comes up to the collapsed item.
        bool inside = false;
        // The walk starts at the caret's parent, so a caret on the collapsed item itself does not
        // count as inside and stays put.
        for (Node* p = t.caret ? t.caret->parent : nullptr; p; p = p->parent)
            if (p == n)
                inside = true;
        if (inside) {
            SelectCaret(t, handle, TVC_UNKNOWN);
            n = Find(t, handle);
            if (!n)
                return false;
        }
        // The reset deletes every child with TVN_DELETEITEMA, one first child at a time, looking
        // the parent up again after each deletion.
        if (action & TVE_COLLAPSERESET) {
            n->state &= ~static_cast<UINT>(TVIS_EXPANDEDONCE);
            while (n && n->first) {
                DeleteSubtree(t, n->first, true);
                n = Find(t, handle);
            }
        }
    }
    // Expanding or collapsing changes the number of rows, so the scroll position is clamped again.
    ClampScroll(t);
    Invalidate(t);
    if (notify && Find(t, handle))
        NotifyTree(t, TVN_ITEMEXPANDEDA, code, nullptr, Find(t, handle));
    return true;
}

// Splices the node out of its sibling list and repairs the parent's or tree's first and last. Its
// parent and children links stay as they are.
void Unlink(Tree& t, Node* n)
{
    Node*& first = n->parent ? n->parent->first : t.first;
    Node*& last = n->parent ? n->parent->last : t.last;
    if (n->prev)
        n->prev->next = n->next;
    else
        first = n->next;
    if (n->next)
        n->next->prev = n->prev;
    else
        last = n->prev;
    n->prev = n->next = nullptr;
}

// Deletes in post-order: each child's subtree is removed, and notified, before the node itself.
// The loop takes the current first child by handle each time, since a delete handler can change
// the list.
void DeleteSubtree(Tree& t, Node* n, bool notify)
{
    const HTREEITEM handle = n->handle;
    while (true) {
        Node* self = Find(t, handle);
        if (!self || !self->first)
            break;
        DeleteSubtree(t, self->first, notify);
    }
    Node* self = Find(t, handle);
    if (!self)
        return;
    if (notify)
        NotifyTree(t, TVN_DELETEITEMA, 0, self, nullptr);
    self = Find(t, handle);
    if (!self)
        return;
    // Every pointer into the node is cleared before the map erase destroys it.
    if (t.caret == self)
        t.caret = nullptr;
    if (t.drop == self)
        t.drop = nullptr;
    if (t.hot == self)
        t.hot = nullptr;
    if (t.pressed == handle)
        t.pressed = nullptr;
    Unlink(t, self);
    t.nodes.erase(handle);
}

// Counts the node itself as within its own branch.
bool IsWithin(const Node* n, const Node* ancestor)
{
    for (; n; n = n->parent)
        if (n == ancestor)
            return true;
    return false;
}

void EndEdit(Tree& t, bool cancel);

bool DeleteItem(Tree& t, HTREEITEM handle)
{
    // TVI_ROOT or null empties the tree. The caret is dropped first without selection
    // notifications, and each item still gets TVN_DELETEITEMA.
    if (handle == TVI_ROOT || !handle) {
        if (t.edit)
            EndEdit(t, true);
        t.caret = nullptr;
        while (t.first)
            DeleteSubtree(t, t.first, true);
        t.top = 0;
        ClampScroll(t);
        Invalidate(t);
        return true;
    }
    Node* n = Find(t, handle);
    if (!n)
        return false;
    if (t.editing && IsWithin(Find(t, t.editing), n))
        EndEdit(t, true);
    // A caret inside the branch moves to a neighbour once the branch is gone.
    HTREEITEM after = nullptr;
    if (t.caret && IsWithin(t.caret, n)) {
        // The neighbour is chosen before the deletion: next sibling, else previous, else parent.
        // For the only root item there is none, and the caret ends up empty.
        Node* other = n->next ? n->next : n->prev ? n->prev : n->parent;
        after = other ? other->handle : nullptr;
    }
    const bool hadCaret = t.caret && IsWithin(t.caret, n);
    // The caret is cleared quietly beforehand, so no selection notification names an item that is
    // being deleted.
    if (hadCaret) {
        t.caret->state &= ~static_cast<UINT>(TVIS_SELECTED);
        t.caret = nullptr;
    }
    DeleteSubtree(t, n, true);
    if (hadCaret && Find(t, after))
        SelectCaret(t, after, TVC_UNKNOWN);
    ClampScroll(t);
    Invalidate(t);
    return true;
}

// The fields an insert and a set share (the state is each one's own).
void ApplyFields(Node& n, const TVITEMA& in)
{
    if (in.mask & TVIF_TEXT) {
        n.textCallback = in.pszText == LPSTR_TEXTCALLBACKA;
        n.text = (in.pszText && !n.textCallback) ? in.pszText : "";
    }
    if (in.mask & TVIF_IMAGE)
        n.image = in.iImage;
    if (in.mask & TVIF_SELECTEDIMAGE)
        n.selectedImage = in.iSelectedImage;
    if (in.mask & TVIF_CHILDREN)
        n.children = in.cChildren;
    if (in.mask & TVIF_PARAM)
        n.lParam = in.lParam;
}

HTREEITEM Insert(Tree& t, const TVINSERTSTRUCTA& in)
{
    Node* parent = nullptr;
    // Null or TVI_ROOT inserts at the root level. An unknown parent makes the insert fail with
    // null.
    if (in.hParent && in.hParent != TVI_ROOT) {
        parent = Find(t, in.hParent);
        if (!parent)
            return nullptr;
    }
    auto owned = std::make_unique<Node>();
    Node* n = owned.get();
    // Handles step by 16, so that hashing by handle >> 4 spreads them.
    n->handle = reinterpret_cast<HTREEITEM>(t.nextId++ << 4);
    n->parent = parent;
    // -2 records that the child count was never set. GetItem then reports it from the actual
    // children.
    n->children = -2;
    const TVITEMA& item = in.item;
    ApplyFields(*n, item);
    if (item.mask & TVIF_STATE)
        n->state = item.state & item.stateMask & ~static_cast<UINT>(TVIS_SELECTED);
    Node*& first = parent ? parent->first : t.first;
    Node*& last = parent ? parent->last : t.last;
    Node* after = nullptr; // insert after this one; null = at the front
    if (in.hInsertAfter == TVI_FIRST) {
        after = nullptr;
    } else if (in.hInsertAfter == TVI_SORT) {
        after = nullptr;
        for (Node* c = first; c; c = c->next)
            if (c->text.compare(n->text) <= 0)
                after = c;
    } else if (in.hInsertAfter == TVI_LAST || !in.hInsertAfter) {
        after = last;
    } else {
        Node* sibling = Find(t, in.hInsertAfter);
        // A sibling under another parent, or an unknown handle, falls back to the end of the list.
        after = (sibling && sibling->parent == parent) ? sibling : last;
    }
    n->prev = after;
    n->next = after ? after->next : first;
    if (n->next)
        n->next->prev = n;
    else
        last = n;
    if (after)
        after->next = n;
    else
        first = n;
    const HTREEITEM handle = n->handle;
    t.nodes.emplace(handle, std::move(owned));
    ClampScroll(t);
    Invalidate(t);
    return handle;
}

BOOL GetItem(Tree& t, TVITEMA* out)
{
    if (!out)
        return FALSE;
    Node* n = Find(t, out->hItem);
    if (!n)
        return FALSE;
    // The state is masked by the caller's stateMask. The text goes through Label, so a callback
    // item asks the parent, and is copied into at most cchTextMax characters.
    if (out->mask & TVIF_STATE)
        out->state = n->state & out->stateMask;
    if (out->mask & TVIF_TEXT)
        CopyGbkText(Label(t, n).c_str(), out->pszText, out->cchTextMax);
    if (out->mask & TVIF_IMAGE)
        out->iImage = n->image;
    if (out->mask & TVIF_SELECTEDIMAGE)
        out->iSelectedImage = n->selectedImage;
    if (out->mask & TVIF_CHILDREN)
        out->cChildren = n->children == -2 ? (n->first ? 1 : 0) : n->children;
    if (out->mask & TVIF_PARAM)
        out->lParam = n->lParam;
    return TRUE;
}

BOOL SetItem(Tree& t, const TVITEMA& in)
{
    Node* n = Find(t, in.hItem);
    if (!n)
        return FALSE;
    ApplyFields(*n, in);
    // State bits are merged under the mask. Changing TVIS_EXPANDED this way sends no expand
    // notifications, but the row count changes, so the scroll is clamped again.
    if (in.mask & TVIF_STATE) {
        n->state = (n->state & ~in.stateMask) | (in.state & in.stateMask);
        if (in.stateMask & TVIS_EXPANDED)
            ClampScroll(t);
    }
    Invalidate(t);
    return TRUE;
}

HTREEITEM NextItem(Tree& t, HTREEITEM handle, UINT code)
{
    Node* n = Find(t, handle);
    auto h = [](const Node* x) { return x ? x->handle : nullptr; };
    switch (code) {
    case TVGN_ROOT:
        return h(t.first);
    case TVGN_CARET:
        return h(t.caret);
    case TVGN_DROPHILITE:
        return h(t.drop);
    case TVGN_CHILD:
        if (!handle || handle == TVI_ROOT)
            return h(t.first);
        return n ? h(n->first) : nullptr;
    case TVGN_NEXT:
        return n ? h(n->next) : nullptr;
    case TVGN_PREVIOUS:
        return n ? h(n->prev) : nullptr;
    case TVGN_PARENT:
        return n ? h(n->parent) : nullptr;
    // The row at top of the scrolled view, or null when there are no rows.
    case TVGN_FIRSTVISIBLE: {
        const auto visible = VisibleItems(t);
        return t.top < static_cast<int>(visible.size()) ? visible[static_cast<size_t>(t.top)].node->handle : nullptr;
    }
    case TVGN_LASTVISIBLE: {
        // The last row of the whole expanded list, not the last one on screen.
        const auto visible = VisibleItems(t);
        return visible.empty() ? nullptr : visible.back().node->handle;
    }
    case TVGN_NEXTVISIBLE:
    case TVGN_PREVIOUSVISIBLE: {
        if (!n)
            return nullptr;
        const auto visible = VisibleItems(t);
        const int index = IndexOf(visible, n);
        if (index < 0)
            return nullptr;
        const int other = index + (code == TVGN_NEXTVISIBLE ? 1 : -1);
        if (other < 0 || other >= static_cast<int>(visible.size()))
            return nullptr;
        return visible[static_cast<size_t>(other)].node->handle;
    }
    default:
        return nullptr;
    }
}

// A point outside the client only sets the ABOVE, BELOW, TOLEFT or TORIGHT flags, and no item is
// reported.
void HitTest(Tree& t, TVHITTESTINFO* info)
{
    const RECT client = Client(t);
    const POINT pt = info->pt;
    info->flags = 0;
    info->hItem = nullptr;
    if (pt.y < 0)
        info->flags |= TVHT_ABOVE;
    else if (pt.y >= client.bottom)
        info->flags |= TVHT_BELOW;
    if (pt.x < 0)
        info->flags |= TVHT_TOLEFT;
    else if (pt.x >= client.right)
        info->flags |= TVHT_TORIGHT;
    if (info->flags)
        return;
    const auto visible = VisibleItems(t);
    // For example, 16-pixel rows, top 3 and y 40 give row 3 + 2 = 5. A row past the end reports
    // TVHT_NOWHERE.
    const int index = t.top + pt.y / ItemHeight(t);
    if (index >= static_cast<int>(visible.size())) {
        info->flags = TVHT_NOWHERE;
        return;
    }
    const Visible& v = visible[static_cast<size_t>(index)];
    info->hItem = v.node->handle;
    const int left = ItemLeft(t, v.level);
    const RECT label = LabelRect(t, v, index);
    if (pt.x < left) {
        const bool button = (Style(t) & TVS_HASBUTTONS) && HasChildren(v.node) &&
                            (v.level > 0 || (Style(t) & TVS_LINESATROOT));
        // Left of the icon, the button zone is the one indent column just before it, and only for
        // an item that shows a button. Everything further left is indent.
        info->flags = (button && pt.x >= left - t.indent) ? TVHT_ONITEMBUTTON : TVHT_ONITEMINDENT;
    } else if (pt.x < label.left) {
        info->flags = TVHT_ONITEMICON;
    } else if (pt.x < label.right) {
        info->flags = TVHT_ONITEMLABEL;
    } else {
        info->flags = TVHT_ONITEMRIGHT;
    }
}

BOOL ItemRect(Tree& t, RECT* io, bool labelOnly)
{
    if (!io)
        return FALSE;
    HTREEITEM handle;
    // The item handle comes in the first bytes of the RECT, and the rectangle is written over it.
    // Items hidden under a collapsed parent fail.
    std::memcpy(&handle, io, sizeof handle);
    Node* n = Find(t, handle);
    if (!n)
        return FALSE;
    const auto visible = VisibleItems(t);
    const int index = IndexOf(visible, n);
    if (index < 0)
        return FALSE;
    *io = labelOnly ? LabelRect(t, visible[static_cast<size_t>(index)], index) : RowRect(t, index);
    return TRUE;
}

// --- label editing ---------------------------------------------------------

LRESULT CALLBACK EditProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The tree is the edit's parent. The original window procedure is read back from the property
    // set by BeginEdit.
    auto original = reinterpret_cast<WNDPROC>(GetPropA(edit, kEditProcProp));
    HWND tree = GetParent(edit);
    Tree* t = StateOf<Tree>(tree);
    switch (message) {
    case WM_GETDLGCODE:
        return DLGC_WANTALLKEYS | DLGC_WANTCHARS; // Enter and Esc end the edit here
    case WM_KEYDOWN:
        if (t && t->edit == edit && (wParam == VK_RETURN || wParam == VK_ESCAPE)) {
            EndEdit(*t, wParam == VK_ESCAPE);
            return 0;
        }
        break;
    case WM_CHAR:
        // The Enter and Esc characters are dropped, since their key-down already ended the edit.
        if (wParam == '\r' || wParam == 27)
            return 0;
        break;
    case WM_KILLFOCUS:
        // Losing focus commits the edit. The edit's own procedure handles the message first. The
        // ending check skips this while EndEdit itself is destroying the edit.
        if (t && t->edit == edit && !t->ending) {
            LRESULT r = original ? CallWindowProcA(original, edit, message, wParam, lParam) : 0;
            EndEdit(*t, false);
            return r;
        }
        break;
    case WM_NCDESTROY:
        // On the final message the property is removed and the original procedure restored.
        RemovePropA(edit, kEditProcProp);
        SetWindowLongPtrA(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original));
        break;
    default:
        break;
    }
    return original ? CallWindowProcA(original, edit, message, wParam, lParam)
                    : DefWindowProcA(edit, message, wParam, lParam);
}

HWND BeginEdit(Tree& t, HTREEITEM handle)
{
    // A running edit is committed before the new one starts.
    if (t.edit)
        EndEdit(t, false);
    Node* n = Find(t, handle);
    if (!n)
        return nullptr;
    SetFocus(t.hwnd);
    EnsureVisible(t, handle);
    n = Find(t, handle);
    if (!n)
        return nullptr;
    std::string label = Label(t, n);
    NMTVDISPINFOA disp{};
    disp.item = Describe(n);
    disp.item.mask |= TVIF_TEXT;
    disp.item.pszText = label.data();
    disp.item.cchTextMax = static_cast<int>(label.size()) + 1;
    // A nonzero answer to TVN_BEGINLABELEDITA refuses the edit. The parent sees a copy of the
    // label, sized to the text plus its terminator.
    if (SendNotify(t.hwnd, TVN_BEGINLABELEDITA, &disp.hdr))
        return nullptr;
    n = Find(t, handle);
    if (!n)
        return nullptr;
    const auto visible = VisibleItems(t);
    const int index = IndexOf(visible, n);
    if (index < 0)
        return nullptr;
    RECT rc = LabelRect(t, visible[static_cast<size_t>(index)], index);
    // The edit is at least 80 pixels wide and reaches 40 past the label. For example, a 30-pixel
    // label gives left + 80, and a 100-pixel label gives right + 40.
    rc.right = std::max<LONG>(rc.right + 40, rc.left + 80);
    HWND edit = CreateWindowExA(0, WC_EDITA, label.c_str(), WS_CHILD | WS_BORDER | ES_AUTOHSCROLL,
                                rc.left - 3, rc.top - 1, rc.right - rc.left + 6, rc.bottom - rc.top + 2, t.hwnd,
                                nullptr, nullptr, nullptr);
    if (!edit)
        return nullptr;
    // The original procedure is stored before the swap, so EditProc can forward to it from the
    // first message on.
    SetPropA(edit, kEditProcProp, reinterpret_cast<HANDLE>(GetWindowLongPtrA(edit, GWLP_WNDPROC)));
    SetWindowLongPtrA(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(EditProc));
    SendMessageA(edit, WM_SETFONT, reinterpret_cast<WPARAM>(LabelFont(t, n)), 0);
    SendMessageA(edit, EM_SETSEL, 0, -1);
    t.edit = edit;
    t.editing = handle;
    ShowWindow(edit, SW_SHOW);
    SetFocus(edit);
    Invalidate(t);
    return edit;
}

// The text is read before the edit is destroyed. A nonzero answer to TVN_ENDLABELEDITA keeps the
// text, but only for a committed edit, and the item then stops being a callback label.
void EndEdit(Tree& t, bool cancel)
{
    if (!t.edit || t.ending)
        return;
    t.ending = true;
    HWND edit = t.edit;
    const HTREEITEM handle = t.editing;
    const int length = GetWindowTextLengthA(edit);
    std::string text(static_cast<size_t>(length) + 1, '\0');
    GetWindowTextA(edit, text.data(), length + 1);
    text.resize(std::strlen(text.c_str()));
    Node* n = Find(t, handle);
    if (n) {
        NMTVDISPINFOA disp{};
        disp.item = Describe(n);
        disp.item.mask |= TVIF_TEXT;
        // A cancelled edit carries no text.
        disp.item.pszText = cancel ? nullptr : text.data();
        disp.item.cchTextMax = cancel ? 0 : static_cast<int>(text.size()) + 1;
        const LRESULT keep = SendNotify(t.hwnd, TVN_ENDLABELEDITA, &disp.hdr);
        n = Find(t, handle);
        if (n && keep && !cancel) {
            n->text = text;
            n->textCallback = false;
        }
    }
    // edit and editing are cleared before DestroyWindow, so the edit's focus loss no longer
    // matches t.edit in EditProc.
    t.edit = nullptr;
    t.editing = nullptr;
    // Focus goes back to the tree only if the edit had it, so focus that already moved elsewhere
    // is left there.
    const bool hadFocus = GetFocus() == edit;
    DestroyWindow(edit);
    if (hadFocus)
        SetFocus(t.hwnd);
    t.ending = false;
    Invalidate(t);
}

// --- painting --------------------------------------------------------------

void DrawDottedLine(HDC hdc, int x1, int y1, int x2, int y2, COLORREF colour)
{
    // Draws only vertical lines (when x1 == x2) or horizontal ones along y1. Pixels are set where
    // x + y is even, so dots on separate lines fall on the same checkerboard.
    if (x1 == x2) {
        for (int y = std::min(y1, y2); y <= std::max(y1, y2); ++y)
            if (((x1 + y) & 1) == 0)
                SetPixelV(hdc, x1, y, colour);
    } else {
        for (int x = std::min(x1, x2); x <= std::max(x1, x2); ++x)
            if (((x + y1) & 1) == 0)
                SetPixelV(hdc, x, y1, colour);
    }
}

COLORREF Background(const Tree& t)
{
    // A disabled tree paints on the button-face colour, whatever colour was set.
    if (!IsWindowEnabled(t.hwnd))
        return GetSysColor(COLOR_BTNFACE);
    return t.bk == CLR_NONE ? GetSysColor(COLOR_WINDOW) : t.bk;
}

COLORREF TextColour(const Tree& t)
{
    if (!IsWindowEnabled(t.hwnd))
        return GetSysColor(COLOR_GRAYTEXT);
    return t.text == CLR_NONE ? GetSysColor(COLOR_WINDOWTEXT) : t.text;
}

void Paint(Tree& t, HDC hdc)
{
    const RECT client = Client(t);
    const int saved = SaveDC(hdc);
    NMTVCUSTOMDRAW cd{};
    cd.nmcd.dwDrawStage = CDDS_PREPAINT;
    cd.nmcd.hdc = hdc;
    cd.nmcd.rc = client;
    const LRESULT global = SendNotify(t.hwnd, NM_CUSTOMDRAW, &cd.nmcd.hdr);
    // CDRF_SKIPDEFAULT from the prepaint stage leaves the whole client to the parent.
    if (global & CDRF_SKIPDEFAULT) {
        RestoreDC(hdc, saved);
        return;
    }
    FillSolid(hdc, client, Background(t));
    SetBkMode(hdc, TRANSPARENT);
    const DWORD style = Style(t);
    const COLORREF lineColour = t.line == CLR_DEFAULT ? GetSysColor(COLOR_GRAYTEXT) : t.line;
    const bool focused = GetFocus() == t.hwnd;
    const auto visible = VisibleItems(t);
    const int h = ItemHeight(t);
    // One row past the page is drawn, to cover a partly shown row. For example, top 4 with 6 whole
    // rows draws rows 4 to 10, capped at the list size.
    const int last = std::min(static_cast<int>(visible.size()), t.top + VisibleCount(t) + 1);
    for (int i = t.top; i < last; ++i) {
        const Visible& v = visible[static_cast<size_t>(i)];
        Node* n = v.node;
        const RECT row = RowRect(t, i);
        const int left = ItemLeft(t, v.level);
        const int midY = row.top + h / 2;
        const bool rootSpace = (style & TVS_LINESATROOT) != 0;
        // Lines: to the item from its parent's column, and on down to the next sibling.
        if ((style & TVS_HASLINES) && (v.level > 0 || rootSpace)) {
            // The horizontal stub runs from the middle of the indent column to the icon. The
            // vertical part starts mid-row for the first root item and stops mid-row after the
            // last sibling.
            const int x = left - t.indent / 2;
            DrawDottedLine(hdc, x, midY, left - 2, midY, lineColour);
            const bool firstRoot = !n->parent && !n->prev;
            DrawDottedLine(hdc, x, firstRoot ? midY : row.top, x, n->next ? row.bottom : midY, lineColour);
            int level = v.level - 1;
            // level follows each ancestor's depth. An ancestor with a later sibling gets a
            // pass-through vertical line in its own column.
            for (Node* p = n->parent; p; p = p->parent, --level)
                if (p->next && (level > 0 || rootSpace)) {
                    const int px = ItemLeft(t, level) - t.indent / 2;
                    DrawDottedLine(hdc, px, row.top, px, row.bottom, lineColour);
                }
        }
        if ((style & TVS_HASBUTTONS) && HasChildren(n) && (v.level > 0 || rootSpace)) {
            const int cx = left - t.indent / 2;
            // The button is a 9×9 box centred on the line column. It always has a minus, and a
            // vertical bar is added to make a plus while collapsed.
            RECT box{cx - 4, midY - 4, cx + 5, midY + 5};
            FillSolid(hdc, box, Background(t));
            HBRUSH frame = CreateSolidBrush(GetSysColor(COLOR_GRAYTEXT));
            FrameRect(hdc, &box, frame);
            DeleteObject(frame);
            RECT dash{cx - 2, midY, cx + 3, midY + 1};
            FillSolid(hdc, dash, GetSysColor(COLOR_WINDOWTEXT));
            if (!Expanded(n)) {
                RECT bar{cx, midY - 2, cx + 1, midY + 3};
                FillSolid(hdc, bar, GetSysColor(COLOR_WINDOWTEXT));
            }
        }
        NMTVCUSTOMDRAW item{};
        item.clrText = TextColour(t);
        item.clrTextBk = Background(t);
        item.iLevel = v.level;
        LRESULT itemResult = CDRF_DODEFAULT;
        // The item's DC state is saved, so font or colour changes made by the parent in its
        // handler are undone afterwards. The label font is selected before the parent sees the DC.
        const int itemSaved = SaveDC(hdc);
        SelectObject(hdc, LabelFont(t, n));
        // Item-level notifications go out only when the prepaint answer asked for them.
        if (global & CDRF_NOTIFYITEMDRAW) {
            item.nmcd.dwDrawStage = CDDS_ITEMPREPAINT;
            item.nmcd.hdc = hdc;
            item.nmcd.rc = row;
            item.nmcd.dwItemSpec = reinterpret_cast<DWORD_PTR>(n->handle);
            item.nmcd.uItemState = ((n->state & TVIS_SELECTED) ? CDIS_SELECTED : 0) |
                                   (n == t.caret && focused ? CDIS_FOCUS : 0) | (n == t.hot ? CDIS_HOT : 0);
            item.nmcd.lItemlParam = n->lParam;
            const HTREEITEM handle = n->handle;
            itemResult = SendNotify(t.hwnd, NM_CUSTOMDRAW, &item.nmcd.hdr);
            n = Find(t, handle);
            // If the parent deleted the item, the row list is no longer current, so painting stops
            // for this pass.
            if (!n) {
                RestoreDC(hdc, itemSaved);
                break;
            }
        }
        if (!(itemResult & CDRF_SKIPDEFAULT)) {
            if (t.images) {
                int cx = 0, cy = 0;
                ImageList_GetIconSize(t.images, &cx, &cy);
                const int image = (n->state & TVIS_SELECTED) ? n->selectedImage : n->image;
                ImageList_Draw(t.images, image, hdc, left, row.top + (h - cy) / 2, ILD_TRANSPARENT);
            }
            const std::string label = Label(t, n);
            const int labelLeft = left + IconWidth(t);
            RECT labelRect{labelLeft, row.top, labelLeft + TextWidth(LabelFont(t, n), label) + 6, row.bottom};
            const bool marked = (n->state & (TVIS_SELECTED | TVIS_DROPHILITED)) != 0;
            COLORREF textColour = item.clrText;
            // Label background: the item being edited gets plain background behind the edit box,
            // and a selection or drop target shows highlighted while the tree has focus. An
            // unfocused selection shows only with TVS_SHOWSELALWAYS, and otherwise a background
            // the parent set is used.
            if (n->handle == t.editing) {
                FillSolid(hdc, labelRect, Background(t));
            } else if (marked && (focused || (n->state & TVIS_DROPHILITED))) {
                FillSolid(hdc, labelRect, GetSysColor(COLOR_HIGHLIGHT));
                textColour = GetSysColor(COLOR_HIGHLIGHTTEXT);
            } else if (marked && (style & TVS_SHOWSELALWAYS)) {
                FillSolid(hdc, labelRect, GetSysColor(COLOR_BTNFACE));
                textColour = GetSysColor(COLOR_WINDOWTEXT);
            } else if (item.clrTextBk != Background(t)) {
                FillSolid(hdc, labelRect, item.clrTextBk);
            }
            // Hot tracking recolours the text only for items that are not marked.
            if ((style & TVS_TRACKSELECT) && n == t.hot && !marked)
                textColour = GetSysColor(COLOR_HOTLIGHT);
            if (n->handle != t.editing) {
                SetTextColor(hdc, textColour);
                RECT textRect = labelRect;
                DrawTextA(hdc, label.c_str(), static_cast<int>(label.size()), &textRect,
                          DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
                if ((style & TVS_TRACKSELECT) && n == t.hot) {
                    RECT underline{labelRect.left + 3, row.bottom - 2, labelRect.right - 3, row.bottom - 1};
                    FillSolid(hdc, underline, textColour);
                }
                // The focus rectangle is drawn only on the caret, only with focus, and not while
                // any edit is open.
                if (n == t.caret && focused && !t.edit)
                    DrawFocusRect(hdc, &labelRect);
            }
        }
        RestoreDC(hdc, itemSaved);
    }
    RestoreDC(hdc, saved);
}

// --- input -----------------------------------------------------------------

LRESULT NotifyClick(Tree& t, UINT code)
{
    // An empty header. SendNotify is expected to fill it in, and the parent's answer is returned.
    NMHDR hdr{};
    return SendNotify(t.hwnd, code, &hdr);
}

void OnKey(Tree& t, UINT key)
{
    NMTVKEYDOWN nm{};
    nm.wVKey = static_cast<WORD>(key);
    // The parent always hears the key first. Its answer is not used, so the tree still acts on the
    // key.
    SendNotify(t.hwnd, TVN_KEYDOWN, &nm.hdr);
    const auto visible = VisibleItems(t);
    if (visible.empty())
        return;
    // Without a caret, index is -1, so Up and Down pick the first row. Every target is clamped to
    // the list.
    int index = t.caret ? IndexOf(visible, t.caret) : -1;
    const int page = std::max(1, VisibleCount(t));
    auto select = [&](int i) {
        i = std::clamp(i, 0, static_cast<int>(visible.size()) - 1);
        SelectCaret(t, visible[static_cast<size_t>(i)].node->handle, TVC_BYKEYBOARD);
    };
    switch (key) {
    case VK_UP:
        select(index < 0 ? 0 : index - 1);
        break;
    case VK_DOWN:
        select(index < 0 ? 0 : index + 1);
        break;
    case VK_HOME:
        select(0);
        break;
    case VK_END:
        select(static_cast<int>(visible.size()) - 1);
        break;
    case VK_PRIOR:
        // A page moves one row less than the rows that fit. For example, index 10 with 6 fitting
        // goes to 5.
        select(index - page + 1);
        break;
    case VK_NEXT:
        select(index + page - 1);
        break;
    case VK_LEFT:
        // Left collapses an expanded item with real children, otherwise moves to the parent. Right
        // expands first, and then moves to the first child.
        if (t.caret && Expanded(t.caret) && t.caret->first)
            Expand(t, t.caret->handle, TVE_COLLAPSE);
        else if (t.caret && t.caret->parent)
            SelectCaret(t, t.caret->parent->handle, TVC_BYKEYBOARD);
        break;
    case VK_RIGHT:
        if (t.caret && !Expanded(t.caret) && HasChildren(t.caret))
            Expand(t, t.caret->handle, TVE_EXPAND);
        else if (t.caret && t.caret->first && Expanded(t.caret))
            SelectCaret(t, t.caret->first->handle, TVC_BYKEYBOARD);
        break;
    case VK_ADD:
        if (t.caret)
            Expand(t, t.caret->handle, TVE_EXPAND);
        break;
    case VK_SUBTRACT:
        if (t.caret)
            Expand(t, t.caret->handle, TVE_COLLAPSE);
        break;
    case VK_RETURN:
        NotifyClick(t, NM_RETURN);
        break;
    case VK_F2:
        if (t.caret && (Style(t) & TVS_EDITLABELS))
            BeginEdit(t, t.caret->handle);
        break;
    default:
        break;
    }
}

void OnButtonDown(Tree& t, LPARAM lParam, bool right)
{
    // A new press commits any open edit and cancels any pending delayed edit.
    if (t.edit)
        EndEdit(t, false);
    KillTimer(t.hwnd, kEditTimer);
    TVHITTESTINFO hit{};
    hit.pt = POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    HitTest(t, &hit);
    // When WM_MOUSEACTIVATE came just before, its snapshot is used, because activation may already
    // have handed the tree focus. The flag is consumed either way.
    const bool hadFocus = t.activateAsked ? t.focusWhenAsked : GetFocus() == t.hwnd;
    t.activateAsked = false;
    // A left press on a button toggles at once and is not tracked: no capture, no drag, no
    // selection.
    if (!right && (hit.flags & TVHT_ONITEMBUTTON)) {
        Expand(t, hit.hItem, TVE_TOGGLE);
        if (!hadFocus)
            SetFocus(t.hwnd);
        return;
    }
    if (!hadFocus)
        SetFocus(t.hwnd);
    // The icon, label or state image count as on the item. With TVS_FULLROWSELECT, the indent and
    // the space right of the label count too.
    const bool onItem = (hit.flags & TVHT_ONITEM) ||
                        ((Style(t) & TVS_FULLROWSELECT) && (hit.flags & (TVHT_ONITEMRIGHT | TVHT_ONITEMINDENT)));
    t.pressed = onItem ? hit.hItem : nullptr;
    t.pressPoint = hit.pt;
    t.pressRight = right;
    t.dragged = false;
    t.pressOnCaret = onItem && hadFocus && t.caret && hit.hItem == t.caret->handle && (hit.flags & TVHT_ONITEMLABEL);
    // A right press highlights its item as a drop target until release or drag.
    if (right && t.pressed) {
        Node* n = Find(t, t.pressed);
        if (n)
            n->state |= TVIS_DROPHILITED;
        Invalidate(t);
    }
    // Capture keeps mouse moves and the release coming here even outside the client.
    SetCapture(t.hwnd);
}

void ClearRightHighlight(Tree& t)
{
    Node* n = Find(t, t.pressed);
    // An item that TVM_SELECTITEM made the drop target keeps its highlight.
    if (n && n != t.drop)
        n->state &= ~static_cast<UINT>(TVIS_DROPHILITED);
    Invalidate(t);
}

void OnMouseMove(Tree& t, LPARAM lParam)
{
    const POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    // Moving beyond the system drag distance turns the press into a drag. Capture is released, and
    // the begin-drag notification carries the press point. With TVS_DISABLEDRAGDROP the press
    // simply ends.
    if (GetCapture() == t.hwnd && t.pressed && !t.dragged) {
        if (std::abs(pt.x - t.pressPoint.x) > GetSystemMetrics(SM_CXDRAG) ||
            std::abs(pt.y - t.pressPoint.y) > GetSystemMetrics(SM_CYDRAG)) {
            t.dragged = true;
            const HTREEITEM handle = t.pressed;
            const bool right = t.pressRight;
            if (right)
                ClearRightHighlight(t);
            ReleaseCapture();
            if (!(Style(t) & TVS_DISABLEDRAGDROP))
                NotifyTree(t, right ? TVN_BEGINRDRAGA : TVN_BEGINDRAGA, 0, nullptr, Find(t, handle), t.pressPoint);
        }
        return;
    }
    if (Style(t) & TVS_TRACKSELECT) {
        TVHITTESTINFO hit{};
        hit.pt = pt;
        HitTest(t, &hit);
        Node* hot = (hit.flags & TVHT_ONITEM) ? Find(t, hit.hItem) : nullptr;
        if (hot != t.hot) {
            t.hot = hot;
            Invalidate(t);
            // Leave tracking is requested each time the hot item changes, so WM_MOUSELEAVE clears
            // it.
            TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, t.hwnd, 0};
            TrackMouseEvent(&track);
        }
    }
}

void OnButtonUp(Tree& t, bool right)
{
    // Acts only when this tree holds capture and the release is for the button that was pressed.
    if (GetCapture() != t.hwnd || t.pressRight != right)
        return;
    const HTREEITEM handle = t.pressed;
    const bool dragged = t.dragged;
    ReleaseCapture();
    // ReleaseCapture sends WM_CAPTURECHANGED, which clears pressed, so the saved handle is put
    // back.
    t.pressed = handle;
    if (dragged)
        return;
    if (right) {
        ClearRightHighlight(t);
        // The parent may take the right click; else the tree asks for a context menu.
        if (!NotifyClick(t, NM_RCLICK)) {
            POINT pt;
            GetCursorPos(&pt);
            SendMessageA(t.hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(t.hwnd), MAKELPARAM(pt.x, pt.y));
        }
        return;
    }
    // The parent hears of the click before the selection moves.
    if (NotifyClick(t, NM_CLICK))
        return;
    // A press off any item left pressed null, so the release changes nothing.
    if (!Find(t, handle))
        return;
    if (t.pressOnCaret && (Style(t) & TVS_EDITLABELS)) {
        // Wait out a double click before editing.
        t.pendingEdit = handle;
        SetTimer(t.hwnd, kEditTimer, GetDoubleClickTime(), nullptr);
        return;
    }
    SelectCaret(t, handle, TVC_BYMOUSE);
}

void OnDoubleClick(Tree& t, LPARAM lParam, bool right)
{
    // A double click cancels the delayed edit started by the first click.
    KillTimer(t.hwnd, kEditTimer);
    t.pendingEdit = nullptr;
    TVHITTESTINFO hit{};
    hit.pt = POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    HitTest(t, &hit);
    // A double click on the button toggles the item like a single click, without asking the
    // parent.
    if (!right && (hit.flags & TVHT_ONITEMBUTTON)) {
        Expand(t, hit.hItem, TVE_TOGGLE);
        return;
    }
    if (NotifyClick(t, right ? NM_RDBLCLK : NM_DBLCLK))
        return;
    // An unclaimed double click on an item toggles its expansion.
    if (!right && (hit.flags & TVHT_ONITEM) && Find(t, hit.hItem))
        Expand(t, hit.hItem, TVE_TOGGLE);
}

void OnScroll(Tree& t, bool vertical, WPARAM wParam)
{
    const int code = LOWORD(wParam);
    const int pos = ScrollThumbPosition(t.hwnd, vertical ? SB_VERT : SB_HORZ, wParam);
    const int page = std::max(1, VisibleCount(t));
    const int count = static_cast<int>(VisibleItems(t).size());
    if (vertical) {
        int top = t.top;
        switch (code) {
        case SB_LINEUP: --top; break;
        case SB_LINEDOWN: ++top; break;
        case SB_PAGEUP: top -= page; break;
        case SB_PAGEDOWN: top += page; break;
        case SB_THUMBPOSITION:
        case SB_THUMBTRACK: top = pos; break;
        case SB_TOP: top = 0; break;
        // Aims past the end. ScrollTo clamps this to the last full page.
        case SB_BOTTOM: top = count; break;
        default: return;
        }
        ScrollTo(t, top, t.scrollX);
    } else {
        int x = t.scrollX;
        const int width = Client(t).right;
        // As far right as the widest label shown reaches.
        int widest = 0;
        // scrollX is added back, so widest is the unscrolled right edge of the widest label among
        // rows under expanded parents.
        for (const Visible& v : VisibleItems(t))
            widest = std::max(widest, ItemLeft(t, v.level) + t.scrollX + IconWidth(t) +
                                          TextWidth(LabelFont(t, v.node), Label(t, v.node)) + 6);
        switch (code) {
        case SB_LINELEFT: x -= t.indent; break;
        case SB_LINERIGHT: x += t.indent; break;
        case SB_PAGELEFT: x -= width; break;
        case SB_PAGERIGHT: x += width; break;
        case SB_THUMBPOSITION:
        case SB_THUMBTRACK: x = pos; break;
        case SB_LEFT: x = 0; break;
        case SB_RIGHT: x = widest; break;
        default: return;
        }
        // The right limit lets the widest label just reach the client's edge. For example, widest
        // 300 and width 200 give at most 100.
        ScrollTo(t, t.top, std::min(x, std::max(0, widest - width)));
    }
}

// Sets one of the colours; answers the old one (-1 for the default).
LRESULT SwapColour(Tree& t, COLORREF& slot, LPARAM value)
{
    const COLORREF old = slot;
    slot = static_cast<COLORREF>(value);
    Invalidate(t);
    // The value goes through LONG so CLR_NONE comes back as -1 on 64-bit builds.
    return static_cast<LRESULT>(static_cast<LONG>(old));
}

void CreateTooltip(Tree& t)
{
    // With TVS_NOTOOLTIPS no tooltip window is made. No tools are added to it here.
    if (Style(t) & TVS_NOTOOLTIPS)
        return;
    t.tooltip = CreateWindowExA(0, TOOLTIPS_CLASSA, "", WS_POPUP, 0, 0, 0, 0, t.hwnd, nullptr, nullptr, nullptr);
}

LRESULT Tree::Handle(UINT message, WPARAM wParam, LPARAM lParam)
{
    Tree* t = this;
    switch (message) {
    case WM_CREATE:
        CreateTooltip(*t);
        return 0;
    case WM_DESTROY:
        // Destruction cancels any edit and deletes every item, each with TVN_DELETEITEMA, then
        // falls through to DefWindowProcA.
        if (t->edit)
            EndEdit(*t, true);
        DeleteItem(*t, TVI_ROOT);
        if (t->tooltip)
            DestroyWindow(t->tooltip);
        t->tooltip = nullptr;
        break;
    case WM_SETFONT:
        // The font is not owned. The derived bold font is dropped so LabelFont rebuilds it, and
        // the row height may change, so the scroll is clamped. The low word of lParam asks for a
        // repaint.
        t->font = reinterpret_cast<HFONT>(wParam);
        if (t->boldFont)
            DeleteObject(t->boldFont);
        t->boldFont = nullptr;
        ClampScroll(*t);
        if (LOWORD(lParam))
            Invalidate(*t);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(t->font);
    case WM_SETREDRAW:
        t->redraw = wParam != 0;
        // DefWindowProcA still handles the window's own redraw flag. Turning redraw back on
        // repaints the whole client.
        DefWindowProcA(hwnd, message, wParam, lParam);
        if (t->redraw)
            InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_ERASEBKGND:
        // Erasing is skipped, since Paint fills the whole client itself.
        return 1;
    case WM_PAINT:
    case WM_PRINTCLIENT: {
        // WM_PAINT and WM_PRINTCLIENT share Paint. PaintDc is given wParam along with the window.
        PaintDc dc(hwnd, wParam);
        Paint(*t, dc.Get());
        return 0;
    }
    case WM_SIZE:
        ClampScroll(*t);
        Invalidate(*t);
        return 0;
    case WM_ENABLE:
        Invalidate(*t);
        return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        Invalidate(*t);
        NotifyClick(*t, message == WM_SETFOCUS ? NM_SETFOCUS : NM_KILLFOCUS);
        return 0;
    case WM_MOUSEACTIVATE:
        t->activateAsked = true;
        // Records whether the tree had focus before activation, for the press that follows.
        t->focusWhenAsked = GetFocus() == t->hwnd;
        return DefWindowProcA(t->hwnd, message, wParam, lParam);
    case WM_GETDLGCODE:
        // Arrows and characters come to the tree, while Tab and Enter stay with the dialog.
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_KEYDOWN:
        OnKey(*t, static_cast<UINT>(wParam));
        return 0;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
        OnButtonDown(*t, lParam, message == WM_RBUTTONDOWN);
        return 0;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
        OnButtonUp(*t, message == WM_RBUTTONUP);
        return 0;
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
        OnDoubleClick(*t, lParam, message == WM_RBUTTONDBLCLK);
        return 0;
    case WM_MOUSEMOVE:
        OnMouseMove(*t, lParam);
        return 0;
    case WM_MOUSELEAVE:
        if (t->hot) {
            t->hot = nullptr;
            Invalidate(*t);
        }
        return 0;
    case WM_CAPTURECHANGED:
        // Capture lost to another window abandons the press, and a right-press highlight is
        // cleared.
        if (reinterpret_cast<HWND>(lParam) != hwnd && t->pressed) {
            if (t->pressRight)
                ClearRightHighlight(*t);
            t->pressed = nullptr;
        }
        return 0;
    case WM_TIMER:
        if (wParam == kEditTimer) {
            KillTimer(hwnd, kEditTimer);
            const HTREEITEM handle = t->pendingEdit;
            t->pendingEdit = nullptr;
            // The delayed edit starts only if the item still exists and still has the caret.
            if (Find(*t, handle) && t->caret && t->caret->handle == handle)
                BeginEdit(*t, handle);
            return 0;
        }
        break;
    case WM_VSCROLL:
    case WM_HSCROLL:
        OnScroll(*t, message == WM_VSCROLL, wParam);
        return 0;
    case WM_MOUSEWHEEL: {
        // The wheel moves top by whole rows, and ScrollTo clamps the result.
        ScrollTo(*t, t->top + WheelLines(t->hwnd, wParam), t->scrollX);
        return 0;
    }
    case WM_COMMAND:
        // Commands from the edit child are swallowed here.
        return 0;
    case TVM_INSERTITEMA: {
        const auto* in = reinterpret_cast<const TVINSERTSTRUCTA*>(lParam);
        return in ? reinterpret_cast<LRESULT>(Insert(*t, *in)) : 0;
    }
    case TVM_DELETEITEM:
        return DeleteItem(*t, reinterpret_cast<HTREEITEM>(lParam));
    case TVM_EXPAND:
        return Expand(*t, reinterpret_cast<HTREEITEM>(lParam), static_cast<UINT>(wParam));
    case TVM_GETITEMRECT:
        return ItemRect(*t, reinterpret_cast<RECT*>(lParam), wParam != 0);
    case TVM_GETCOUNT:
        // Counts every item, including those hidden under collapsed parents.
        return static_cast<LRESULT>(t->nodes.size());
    case TVM_GETINDENT:
        return t->indent;
    case TVM_SETINDENT:
        // The indent never goes below 4 pixels.
        t->indent = std::max(static_cast<int>(wParam), 4);
        Invalidate(*t);
        return 0;
    case TVM_GETIMAGELIST:
        // TVSIL_STATE picks the state list, and any other value the normal list. Image lists are
        // not owned, and the old one is handed back.
        return reinterpret_cast<LRESULT>(wParam == TVSIL_STATE ? t->stateImages : t->images);
    case TVM_SETIMAGELIST: {
        HIMAGELIST& slot = wParam == TVSIL_STATE ? t->stateImages : t->images;
        HIMAGELIST old = slot;
        slot = reinterpret_cast<HIMAGELIST>(lParam);
        ClampScroll(*t);
        Invalidate(*t);
        return reinterpret_cast<LRESULT>(old);
    }
    case TVM_GETNEXTITEM:
        return reinterpret_cast<LRESULT>(NextItem(*t, reinterpret_cast<HTREEITEM>(lParam), static_cast<UINT>(wParam)));
    case TVM_SELECTITEM: {
        const HTREEITEM handle = reinterpret_cast<HTREEITEM>(lParam);
        // Only the low byte picks the action. Caret moves notify the parent, drop highlighting
        // does not, and TVGN_FIRSTVISIBLE scrolls the item to the top row, as far as clamping
        // allows.
        switch (wParam & 0xFF) {
        case TVGN_CARET:
            return SelectCaret(*t, handle, TVC_UNKNOWN);
        case TVGN_DROPHILITE: {
            Node* n = Find(*t, handle);
            if (handle && !n)
                return FALSE;
            if (t->drop)
                t->drop->state &= ~static_cast<UINT>(TVIS_DROPHILITED);
            t->drop = n;
            if (n)
                n->state |= TVIS_DROPHILITED;
            Invalidate(*t);
            return TRUE;
        }
        case TVGN_FIRSTVISIBLE: {
            Node* n = Find(*t, handle);
            if (!n || !EnsureVisible(*t, handle))
                return FALSE;
            ScrollTo(*t, IndexOf(VisibleItems(*t), Find(*t, handle)), t->scrollX);
            return TRUE;
        }
        default:
            return FALSE;
        }
    }
    case TVM_GETITEMA:
        return GetItem(*t, reinterpret_cast<TVITEMA*>(lParam));
    case TVM_SETITEMA: {
        const auto* in = reinterpret_cast<const TVITEMA*>(lParam);
        return in ? SetItem(*t, *in) : FALSE;
    }
    case TVM_GETITEMSTATE: {
        Node* n = Find(*t, reinterpret_cast<HTREEITEM>(wParam));
        return n ? (n->state & static_cast<UINT>(lParam)) : 0;
    }
    case TVM_EDITLABELA:
        return reinterpret_cast<LRESULT>(BeginEdit(*t, reinterpret_cast<HTREEITEM>(lParam)));
    case TVM_GETEDITCONTROL:
        return reinterpret_cast<LRESULT>(t->edit);
    case TVM_ENDEDITLABELNOW:
        // A nonzero wParam cancels the edit, and zero commits it.
        if (!t->edit)
            return FALSE;
        EndEdit(*t, wParam != 0);
        return TRUE;
    case TVM_GETVISIBLECOUNT:
        return VisibleCount(*t);
    case TVM_HITTEST: {
        auto* info = reinterpret_cast<TVHITTESTINFO*>(lParam);
        if (!info)
            return 0;
        HitTest(*t, info);
        return reinterpret_cast<LRESULT>(info->hItem);
    }
    case TVM_SORTCHILDREN: {
        const HTREEITEM handle = reinterpret_cast<HTREEITEM>(lParam);
        Node* parent = (handle && handle != TVI_ROOT) ? Find(*t, handle) : nullptr;
        if (handle && handle != TVI_ROOT && !parent)
            return FALSE;
        std::vector<Node*> kids;
        for (Node* c = FirstChild(*t, parent); c; c = c->next)
            kids.push_back(c);
        // Sorts one level only, by stored text and stably. Callback labels have empty stored text
        // and so come first, and the list is relinked in the new order.
        std::stable_sort(kids.begin(), kids.end(), [](const Node* a, const Node* b) { return a->text < b->text; });
        Node*& first = parent ? parent->first : t->first;
        Node*& last = parent ? parent->last : t->last;
        first = last = nullptr;
        for (Node* c : kids) {
            c->prev = last;
            c->next = nullptr;
            if (last)
                last->next = c;
            else
                first = c;
            last = c;
        }
        Invalidate(*t);
        return TRUE;
    }
    case TVM_ENSUREVISIBLE:
        return EnsureVisible(*t, reinterpret_cast<HTREEITEM>(lParam));
    case TVM_GETTOOLTIPS:
        return reinterpret_cast<LRESULT>(t->tooltip);
    case TVM_SETTOOLTIPS: {
        HWND old = t->tooltip;
        // The old tooltip is handed back, not destroyed.
        t->tooltip = reinterpret_cast<HWND>(wParam);
        return reinterpret_cast<LRESULT>(old);
    }
    case TVM_SETITEMHEIGHT: {
        const int old = ItemHeight(*t);
        // The low word is signed. Zero or negative returns to the font-derived height, and the
        // result is the previous effective height.
        const int h = static_cast<short>(LOWORD(wParam));
        t->itemHeight = h <= 0 ? 0 : h;
        ClampScroll(*t);
        Invalidate(*t);
        return old;
    }
    case TVM_GETITEMHEIGHT:
        return ItemHeight(*t);
    case TVM_SETBKCOLOR:
        return SwapColour(*t, t->bk, lParam);
    case TVM_GETBKCOLOR:
        return static_cast<LRESULT>(static_cast<LONG>(t->bk));
    case TVM_SETTEXTCOLOR:
        return SwapColour(*t, t->text, lParam);
    case TVM_GETTEXTCOLOR:
        return static_cast<LRESULT>(static_cast<LONG>(t->text));
    case TVM_SETLINECOLOR:
        return SwapColour(*t, t->line, lParam);
    case TVM_GETLINECOLOR:
        return static_cast<LRESULT>(static_cast<LONG>(t->line));
    default:
        break;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

} // namespace

void RegisterTreeViewClass()
{
    // CS_DBLCLKS is what makes the double-click messages handled above arrive.
    RegisterControl(WC_TREEVIEWA, ControlProc<Tree>, CS_DBLCLKS);
}

} // namespace tavrin::controls
