// "BUTTON": pressing follows the mouse while it is captured and Space while
// the button has the focus; a release over the button clicks it.
#include "platform/controls/Button.h"

#include "platform/controls/Control.h"

#include <algorithm>
#include <strings.h>

namespace tavrin::controls {

namespace {

// Side in pixels of the drawn check box or radio circle; PaintCheck shrinks it to the client
// height when that is smaller.
constexpr int kBoxSize = 13;
// Pixels between the box and its label, on whichever side BS_LEFTTEXT puts the label.
constexpr int kBoxGap = 4;

// A press comes from the mouse (m_mouse) or from Space (m_space), never both at once. m_pushed is
// the drawn state, which mouse moves toggle, and Release ends either kind of press, clicking only
// if the button was still pushed. The check state changes only through BM_SETCHECK, so its rules
// apply to clicks as well.
class Button : public Control {
public:
    using Control::Control;
    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    // The low style bits pick the kind of button; the other style bits are flags such as BS_NOTIFY
    // or BS_PUSHLIKE that combine with any kind.
    DWORD Type() const { return Style() & BS_TYPEMASK; }
    bool IsPush() const
    {
        const DWORD t = Type();
        return t == BS_PUSHBUTTON || t == BS_DEFPUSHBUTTON || t == BS_USERBUTTON || t == BS_PUSHBOX;
    }
    bool IsCheck() const
    {
        const DWORD t = Type();
        return t == BS_CHECKBOX || t == BS_AUTOCHECKBOX || t == BS_3STATE || t == BS_AUTO3STATE;
    }
    bool IsRadio() const { return Type() == BS_RADIOBUTTON || Type() == BS_AUTORADIOBUTTON; }
    bool IsOwnerDraw() const { return Type() == BS_OWNERDRAW; }

    void SetPushed(bool pushed);
    void SetFocused(bool focused);
    void Click();
    void UncheckGroup();
    void Release(bool click);
    void DrawOwner(HDC hdc, UINT action);
    void Paint(HDC hdc) override;
    void PaintPush(HDC hdc, RECT rc, bool pushed);
    void PaintCheck(HDC hdc, RECT rc);
    void PaintGroup(HDC hdc, RECT rc);
    UINT TextFormat(UINT horizontal, UINT vertical) const;

    // BM_SETCHECK keeps it one of the BST_ values; it is reported and drawn only for check boxes
    // and radio buttons.
    int m_check = BST_UNCHECKED;
    bool m_pushed = false;
    bool m_focused = false;
    bool m_mouse = false; // the left button went down here and is captured
    bool m_space = false; // Space went down while focused
    ControlImage m_image; // shown instead of the text with BS_ICON or BS_BITMAP
};

LRESULT Button::Handle(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_NCHITTEST:
        // A group box is drawn around the controls it groups and usually
        // lies above them: clicks go through it to them.
        if (Type() == BS_GROUPBOX)
            return HTTRANSPARENT;
        return Control::Handle(message, wParam, lParam);
    // The answer tells a dialog how to treat the button for Tab, Enter and arrow keys: a group box
    // as a static, a radio button as a member of an arrow-key group, the default push button apart
    // from the others.
    case WM_GETDLGCODE:
        if (Type() == BS_GROUPBOX)
            return DLGC_STATIC;
        if (IsRadio())
            return DLGC_BUTTON | DLGC_RADIOBUTTON;
        if (Type() == BS_DEFPUSHBUTTON)
            return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
        if (IsPush() || IsOwnerDraw())
            return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
        return DLGC_BUTTON;
    // The class has CS_DBLCLKS, so a fast second click arrives here; types that report double
    // clicks send a notification, while every other type falls through and treats it as one more
    // press.
    case WM_LBUTTONDBLCLK:
        if (IsRadio() || IsOwnerDraw() || (Style() & BS_NOTIFY)) {
            Command(BN_DOUBLECLICKED);
            return 0;
        }
        [[fallthrough]];
    case WM_LBUTTONDOWN:
        if (Type() == BS_GROUPBOX)
            return 0;
        if (GetFocus() != m_hwnd)
            SetFocus(m_hwnd);
        // Capture keeps moves and the release coming after the pointer leaves the button, so
        // dragging off and back unpushes and repushes it.
        SetCapture(m_hwnd);
        m_mouse = true;
        SetPushed(true);
        return 0;
    case WM_MOUSEMOVE:
        if (m_mouse) {
            RECT rc;
            GetClientRect(m_hwnd, &rc);
            POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            SetPushed(PtInRect(&rc, pt) != FALSE);
        }
        return 0;
    case WM_LBUTTONUP:
        if (m_mouse) {
            RECT rc;
            GetClientRect(m_hwnd, &rc);
            POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            // A release outside the client area ends the press without a click.
            Release(PtInRect(&rc, pt) != FALSE);
        }
        return 0;
    case WM_CAPTURECHANGED:
        // Another window taking the capture cancels the press. ReleaseCapture inside Release sends
        // this message too, but m_mouse is already false by then, so it does not re-enter.
        if (m_mouse && reinterpret_cast<HWND>(lParam) != m_hwnd)
            Release(false);
        return 0;
    case WM_KEYDOWN:
        // Auto-repeat keydowns find m_space already set and do nothing, and Space is ignored
        // during a mouse press.
        if (wParam == VK_SPACE && !m_mouse && !m_space && Type() != BS_GROUPBOX) {
            m_space = true;
            SetPushed(true);
        }
        return 0;
    case WM_KEYUP:
        // Release clicks only if the button is still pushed; BM_SETSTATE may have cleared it
        // meanwhile.
        if (wParam == VK_SPACE && m_space)
            Release(true);
        return 0;
    case WM_SETFOCUS:
        SetFocused(true);
        if (Style() & BS_NOTIFY)
            Command(BN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        // Losing the focus in the middle of a press cancels it without a click.
        if (m_mouse || m_space)
            Release(false);
        SetFocused(false);
        if (Style() & BS_NOTIFY)
            Command(BN_KILLFOCUS);
        return 0;
    case BM_GETCHECK:
        return (IsCheck() || IsRadio()) ? m_check : BST_UNCHECKED;
    case BM_SETCHECK: {
        if (!IsCheck() && !IsRadio())
            return 0;
        // Normalising: BST_INDETERMINATE (2) on a two-state box becomes BST_CHECKED, and any
        // unknown value such as 5 becomes BST_UNCHECKED.
        int check = static_cast<int>(wParam);
        if (check == BST_INDETERMINATE && Type() != BS_3STATE && Type() != BS_AUTO3STATE)
            check = BST_CHECKED;
        if (check != BST_UNCHECKED && check != BST_CHECKED && check != BST_INDETERMINATE)
            check = BST_UNCHECKED;
        if (check != m_check) {
            m_check = check;
            Redraw();
        }
        // A checked radio button is the group's tab stop.
        if (IsRadio()) {
            // Checking sets WS_TABSTOP and unchecking clears it, so Tab lands on the group's
            // checked member.
            LONG style = GetWindowLongA(m_hwnd, GWL_STYLE);
            SetWindowLongA(m_hwnd, GWL_STYLE, m_check ? (style | WS_TABSTOP) : (style & ~WS_TABSTOP));
        }
        return 0;
    }
    case BM_GETSTATE:
        return ((IsCheck() || IsRadio()) ? m_check : 0) | (m_pushed ? BST_PUSHED : 0) | (m_focused ? BST_FOCUS : 0);
    case BM_SETSTATE:
        SetPushed(wParam != 0);
        return 0;
    case BM_SETSTYLE: {
        const LONG style = GetWindowLongA(m_hwnd, GWL_STYLE);
        // Only the low 16 bits, where the BS_ type and flags sit, are replaced; the WS_ bits in
        // the high word stay. A nonzero lParam asks for a repaint.
        SetWindowLongA(m_hwnd, GWL_STYLE, (style & ~0xFFFFL) | static_cast<LONG>(wParam & 0xFFFF));
        if (lParam)
            Redraw();
        return 0;
    }
    case BM_SETIMAGE: {
        // Only bitmaps and icons are taken; the answer is the previous image when it had the same
        // type, else 0.
        const LRESULT old = m_image.Set(wParam, lParam, 1u << IMAGE_BITMAP | 1u << IMAGE_ICON);
        Redraw();
        return old;
    }
    case BM_GETIMAGE:
        return m_image.Get(wParam);
    case BM_CLICK:
        // Pushing then unpushing gives BS_NOTIFY parents BN_HILITE and BN_UNHILITE as a real press
        // would, before the click itself.
        if (Enabled() && Type() != BS_GROUPBOX) {
            SetPushed(true);
            SetPushed(false);
            Click();
        }
        return 0;
    default:
        return Control::Handle(message, wParam, lParam);
    }
}

void Button::SetPushed(bool pushed)
{
    // An unchanged state returns early, so parents get no repeated highlight notifications.
    if (pushed == m_pushed)
        return;
    m_pushed = pushed;
    if (Style() & BS_NOTIFY)
        Command(pushed ? BN_HILITE : BN_UNHILITE);
    // An owner-drawn button is redrawn at once by its owner with ODA_SELECT rather than
    // invalidated.
    if (IsOwnerDraw()) {
        HDC hdc = GetDC(m_hwnd);
        DrawOwner(hdc, ODA_SELECT);
        ReleaseDC(m_hwnd, hdc);
    } else {
        Redraw();
    }
}

void Button::SetFocused(bool focused)
{
    // No early return here: every call repaints, even when the focus state is unchanged.
    m_focused = focused;
    if (IsOwnerDraw()) {
        HDC hdc = GetDC(m_hwnd);
        DrawOwner(hdc, ODA_FOCUS);
        ReleaseDC(m_hwnd, hdc);
    } else {
        Redraw();
    }
}

void Button::Release(bool click)
{
    // The flags are cleared before SetPushed and ReleaseCapture so the messages those send find no
    // press left to release.
    const bool wasMouse = m_mouse;
    m_mouse = false;
    m_space = false;
    // The pushed state at release decides the click: a mouse that ends outside has already
    // unpushed the button through WM_MOUSEMOVE.
    const bool pushed = m_pushed;
    SetPushed(false);
    if (wasMouse && GetCapture() == m_hwnd)
        ReleaseCapture();
    if (click && pushed)
        Click();
}

void Button::Click()
{
    // Auto types change their own check through BM_SETCHECK so its normalising and tab-stop rules
    // apply; every type then sends BN_CLICKED with the new state already in place.
    switch (Type()) {
    case BS_AUTOCHECKBOX:
        SendMessageA(m_hwnd, BM_SETCHECK, m_check ? BST_UNCHECKED : BST_CHECKED, 0);
        break;
    case BS_AUTO3STATE:
        // Cycles unchecked, checked, indeterminate: 0 to 1, 1 to 2, 2 back to 0.
        SendMessageA(m_hwnd, BM_SETCHECK, (m_check + 1) % 3, 0);
        break;
    case BS_AUTORADIOBUTTON:
        SendMessageA(m_hwnd, BM_SETCHECK, BST_CHECKED, 0);
        UncheckGroup();
        break;
    default:
        break;
    }
    Command(BN_CLICKED);
}

// The group runs from the nearest sibling at or before this one with
// WS_GROUP up to the next one with WS_GROUP.
void Button::UncheckGroup()
{
    // Walks back until a sibling with WS_GROUP, or to the first sibling when none before has it.
    HWND first = m_hwnd;
    while (!(GetWindowLongA(first, GWL_STYLE) & WS_GROUP)) {
        HWND prev = GetWindow(first, GW_HWNDPREV);
        if (!prev)
            break;
        first = prev;
    }
    for (HWND w = first; w; w = GetWindow(w, GW_HWNDNEXT)) {
        const LONG style = GetWindowLongA(w, GWL_STYLE);
        // The first window may itself carry WS_GROUP, so only a later one ends the group.
        if (w != first && (style & WS_GROUP))
            break;
        // Only automatic radio buttons are unchecked, and not this one, which was just checked.
        if (w == m_hwnd || (style & BS_TYPEMASK) != BS_AUTORADIOBUTTON)
            continue;
        char name[16] = {};
        GetClassNameA(w, name, sizeof(name));
        // The BS_ type bits mean a radio button only in the button class, so windows of other
        // classes with the same bits are left alone.
        if (strcasecmp(name, WC_BUTTON) == 0)
            SendMessageA(w, BM_SETCHECK, BST_UNCHECKED, 0);
    }
}

void Button::DrawOwner(HDC hdc, UINT action)
{
    DRAWITEMSTRUCT dis{};
    dis.CtlType = ODT_BUTTON;
    dis.CtlID = static_cast<UINT>(Id());
    dis.itemAction = action;
    dis.itemState = (m_pushed ? ODS_SELECTED : 0) | (m_focused ? ODS_FOCUS : 0) | (Enabled() ? 0 : ODS_DISABLED);
    dis.hwndItem = m_hwnd;
    dis.hDC = hdc;
    GetClientRect(m_hwnd, &dis.rcItem);
    // The control's font is selected for the owner to draw with and restored afterwards.
    HGDIOBJ oldFont = SelectObject(hdc, Font());
    if (HWND target = NotifyTarget())
        SendMessageA(target, WM_DRAWITEM, static_cast<WPARAM>(Id()), reinterpret_cast<LPARAM>(&dis));
    SelectObject(hdc, oldFont);
}

void Button::Paint(HDC hdc)
{
    RECT rc;
    GetClientRect(m_hwnd, &rc);
    SelectObject(hdc, Font());
    if (IsOwnerDraw()) {
        // The background is filled with the button colour before the owner draws over it.
        FillRect(hdc, &rc, CtlColor(WM_CTLCOLORBTN, hdc));
        DrawOwner(hdc, ODA_DRAWENTIRE);
    } else if (Type() == BS_GROUPBOX) {
        PaintGroup(hdc, rc);
    } else if ((IsCheck() || IsRadio()) && !(Style() & BS_PUSHLIKE)) {
        PaintCheck(hdc, rc);
    } else {
        // BS_PUSHLIKE check boxes and radio buttons come here and look pushed while checked.
        PaintPush(hdc, rc, m_pushed || ((IsCheck() || IsRadio()) && m_check));
    }
}

UINT Button::TextFormat(UINT horizontal, UINT vertical) const
{
    const DWORD style = Style();
    UINT format = (style & BS_MULTILINE) ? DT_WORDBREAK : DT_SINGLELINE;
    // BS_CENTER is BS_LEFT and BS_RIGHT together, so masking with it gives four cases, and neither
    // bit falls back to the caller's default (centred for push buttons, left for check boxes);
    // BS_VCENTER below works the same way.
    switch (style & BS_CENTER) {
    case BS_LEFT: format |= DT_LEFT; break;
    case BS_RIGHT: format |= DT_RIGHT; break;
    case BS_CENTER: format |= DT_CENTER; break;
    default: format |= horizontal; break;
    }
    switch (style & BS_VCENTER) {
    case BS_TOP: format |= DT_TOP; break;
    case BS_BOTTOM: format |= DT_BOTTOM; break;
    case BS_VCENTER: format |= DT_VCENTER; break;
    default: format |= vertical; break;
    }
    return format;
}

// Vertical alignment of several lines: DrawText centres single lines only.
void DrawAligned(HDC hdc, const std::string& text, RECT rc, UINT format, bool enabled)
{
    if (!(format & DT_SINGLELINE) && (format & (DT_VCENTER | DT_BOTTOM))) {
        RECT calc = rc;
        DrawTextA(hdc, text.c_str(), static_cast<int>(text.size()), &calc, (format & ~(DT_VCENTER | DT_BOTTOM)) | DT_CALCRECT);
        const int height = calc.bottom - calc.top;
        rc.top = (format & DT_BOTTOM) ? rc.bottom - height : rc.top + (rc.bottom - rc.top - height) / 2;
        format &= ~(DT_VCENTER | DT_BOTTOM);
    }
    DrawControlText(hdc, text, &rc, format, enabled);
}

void Button::PaintPush(HDC hdc, RECT rc, bool pushed)
{
    FillRect(hdc, &rc, CtlColor(WM_CTLCOLORBTN, hdc));
    RECT face = rc;
    // A default push button gets a black outer frame, and its face shrinks by a pixel inside it.
    if (Type() == BS_DEFPUSHBUTTON) {
        FrameRect(hdc, &face, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        InflateRect(&face, -1, -1);
    }
    // BS_FLAT draws a black frame, filled with the shadow colour while pushed, in place of the 3D
    // push frame.
    if (Style() & BS_FLAT) {
        FrameRect(hdc, &face, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        if (pushed) {
            RECT inner = face;
            InflateRect(&inner, -1, -1);
            FillRect(hdc, &inner, GetSysColorBrush(COLOR_BTNSHADOW));
        }
    } else {
        DrawFrameControl(hdc, &face, DFC_BUTTON, DFCS_BUTTONPUSH | (pushed ? DFCS_PUSHED : 0));
    }
    RECT text = face;
    // The label sits 2 pixels inside the face and shifts a pixel right and down while pushed, so
    // it seems to sink.
    InflateRect(&text, -2, -2);
    if (pushed)
        OffsetRect(&text, 1, 1);
    SetTextColor(hdc, GetSysColor(COLOR_BTNTEXT));
    // An image replaces the text only when BS_ICON or BS_BITMAP is set and an image was given; it
    // is centred in the label rect.
    if ((Style() & (BS_ICON | BS_BITMAP)) && m_image.handle) {
        const SIZE size = ImageSize(m_image.handle, m_image.type);
        DrawImage(hdc, m_image.handle, m_image.type, (text.left + text.right - size.cx) / 2,
                  (text.top + text.bottom - size.cy) / 2);
    } else {
        DrawAligned(hdc, Text(), text, TextFormat(DT_CENTER, DT_VCENTER), Enabled());
    }
    if (m_focused) {
        RECT focus = face;
        InflateRect(&focus, -3, -3);
        DrawFocusRect(hdc, &focus);
    }
}

void Button::PaintCheck(HDC hdc, RECT rc)
{
    FillRect(hdc, &rc, CtlColor(WM_CTLCOLORSTATIC, hdc));
    const bool leftText = (Style() & BS_LEFTTEXT) != 0;
    // A client area 10 pixels high gives a 10-pixel box; 20 high gives 13, at top + 3 unless
    // BS_TOP or BS_BOTTOM moves it.
    const int size = std::min<int>(kBoxSize, rc.bottom - rc.top);
    RECT box{leftText ? rc.right - size : rc.left, 0, 0, 0};
    box.right = box.left + size;
    switch (Style() & BS_VCENTER) {
    case BS_TOP: box.top = rc.top; break;
    case BS_BOTTOM: box.top = rc.bottom - size; break;
    default: box.top = rc.top + (rc.bottom - rc.top - size) / 2; break;
    }
    box.bottom = box.top + size;
    UINT state = IsRadio() ? DFCS_BUTTONRADIO : (m_check == BST_INDETERMINATE ? DFCS_BUTTON3STATE : DFCS_BUTTONCHECK);
    if (m_check)
        state |= DFCS_CHECKED;
    if (m_pushed)
        state |= DFCS_PUSHED;
    if (!Enabled())
        state |= DFCS_INACTIVE;
    DrawFrameControl(hdc, &box, DFC_BUTTON, state);

    RECT text = rc;
    if (leftText)
        text.right = box.left - kBoxGap;
    else
        text.left = box.right + kBoxGap;
    const std::string label = Text();
    const UINT format = TextFormat(DT_LEFT, DT_VCENTER);
    DrawAligned(hdc, label, text, format, Enabled());
    if (m_focused && !label.empty()) {
        RECT calc = text;
        // The label is measured without alignment flags, then the focus rect is placed by the same
        // alignment as the text: right-aligned at text.right - width, centred in the middle, else
        // at text.left, and centred vertically.
        DrawTextA(hdc, label.c_str(), static_cast<int>(label.size()), &calc,
                  (format & ~(DT_VCENTER | DT_BOTTOM | DT_CENTER | DT_RIGHT)) | DT_CALCRECT);
        const int width = calc.right - calc.left, height = calc.bottom - calc.top;
        RECT focus{text.left, text.top + (text.bottom - text.top - height) / 2, 0, 0};
        if (format & DT_RIGHT)
            focus.left = text.right - width;
        else if (format & DT_CENTER)
            focus.left = text.left + (text.right - text.left - width) / 2;
        focus.right = focus.left + width;
        focus.bottom = focus.top + height;
        // One pixel of margin around the label, clipped to the client area.
        InflateRect(&focus, 1, 1);
        IntersectRect(&focus, &focus, &rc);
        DrawFocusRect(hdc, &focus);
    }
}

void Button::PaintGroup(HDC hdc, RECT rc)
{
    HBRUSH brush = CtlColor(WM_CTLCOLORSTATIC, hdc);
    const std::string label = Text();
    const int height = LineHeight(hdc);
    RECT frame = rc;
    // The etched frame starts half a line down so its top edge runs through the middle of the
    // label.
    frame.top += height / 2;
    DrawEdge(hdc, &frame, EDGE_ETCHED, BF_RECT);
    if (label.empty())
        return;
    // The label starts 8 pixels in and is cut 8 pixels before the right edge.
    RECT text{rc.left + 8, rc.top, rc.right - 8, rc.top + height};
    DrawTextA(hdc, label.c_str(), static_cast<int>(label.size()), &text, DT_SINGLELINE | DT_CALCRECT);
    text.right = std::min(text.right, rc.right - 8);
    RECT back = text;
    // Filling 2 pixels wider than the label erases the frame's top line behind it.
    InflateRect(&back, 2, 0);
    FillRect(hdc, &back, brush);
    DrawControlText(hdc, label, &text, DT_SINGLELINE | DT_LEFT, Enabled());
}

} // namespace

bool RegisterButton()
{
    // The function-local static registers the class on the first call only; CS_DBLCLKS is what
    // makes WM_LBUTTONDBLCLK arrive in Handle.
    static const bool registered = RegisterControl(WC_BUTTON, ControlProc<Button>, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW);
    return registered;
}

} // namespace tavrin::controls
