// "STATIC": mouse input passes through to the parent unless SS_NOTIFY.
#include "platform/controls/Static.h"

#include "platform/controls/Control.h"

namespace tavrin::controls {

namespace {

class Static : public Control {
public:
    using Control::Control;
    // Deletes only a bitmap that LoadNamedImage loaded itself. Icons are loaded shared, and once a
    // loaded bitmap is replaced through STM_SETIMAGE it is no longer held here, so neither is
    // deleted.
    ~Static() override
    {
        if (m_loadedBitmap)
            DeleteObject(m_loadedBitmap);
    }
    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    // The low style bits choose what kind of static this is. Paint, PaintText and LoadNamedImage
    // all switch on this one value.
    DWORD Type() const { return Style() & SS_TYPEMASK; }
    void Paint(HDC hdc) override;
    void PaintText(HDC hdc, RECT rc);
    void PaintImage(HDC hdc, RECT rc);
    void LoadNamedImage(const CREATESTRUCTA& cs);

    // Holds the current picture's handle and type. PaintImage draws from it, and STM_GETIMAGE and
    // STM_GETICON read from it.
    ControlImage m_image;
    // The bitmap this control loaded from its text, which it deletes.
    HGDIOBJ m_loadedBitmap = nullptr;
};

// An icon or bitmap control names its picture by its text ("#n" for a
// number, as a dialog template gives it): loaded from the creating module,
// and the control takes the picture's size unless it centres the picture.
void Static::LoadNamedImage(const CREATESTRUCTA& cs)
{
    // Only icon and bitmap statics with a non-empty text load anything. Every other type, and an
    // empty name, leaves m_image empty.
    if ((Type() != SS_ICON && Type() != SS_BITMAP) || !cs.lpszName || !cs.lpszName[0])
        return;
    const UINT type = Type() == SS_BITMAP ? IMAGE_BITMAP : IMAGE_ICON;
    // Icons are loaded shared and at the default size. Bitmaps are loaded at their own size with
    // no flags, so they are this control's to delete, and m_loadedBitmap records only them.
    HANDLE image = LoadImageA(cs.hInstance, cs.lpszName, type, 0, 0, type == IMAGE_ICON ? LR_DEFAULTSIZE | LR_SHARED : 0);
    if (!image)
        return;
    // The last argument is a set of bits, one per image type, and here only the type just loaded
    // is allowed. STM_SETIMAGE passes a wider set.
    m_image.Set(type, reinterpret_cast<LPARAM>(image), 1u << type);
    if (type == IMAGE_BITMAP)
        m_loadedBitmap = image;
    // The control shrinks or grows to the picture unless SS_CENTERIMAGE or SS_REALSIZECONTROL is
    // set, in which case it keeps the size it was created with.
    if (!(Style() & (SS_CENTERIMAGE | SS_REALSIZECONTROL))) {
        const SIZE size = ImageSize(image, type);
        SetWindowPos(m_hwnd, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

LRESULT Static::Handle(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE:
        // The picture is loaded before the base class sees WM_CREATE, and then creation goes on as
        // usual.
        LoadNamedImage(*reinterpret_cast<CREATESTRUCTA*>(lParam));
        return Control::Handle(message, wParam, lParam);
    case WM_NCHITTEST:
        return (Style() & SS_NOTIFY) ? HTCLIENT : HTTRANSPARENT;
    case WM_GETDLGCODE:
        return DLGC_STATIC;
    // A click is reported to the parent only with SS_NOTIFY. The message is answered here either
    // way and never reaches the base class.
    case WM_LBUTTONDOWN:
        if (Style() & SS_NOTIFY)
            Command(STN_CLICKED);
        return 0;
    case WM_LBUTTONDBLCLK:
        if (Style() & SS_NOTIFY)
            Command(STN_DBLCLK);
        return 0;
    // The enable change is reported first and then still handled by the base class, so both the
    // notification and the usual enable handling happen.
    case WM_ENABLE:
        if (Style() & SS_NOTIFY)
            Command(wParam ? STN_ENABLE : STN_DISABLE);
        return Control::Handle(message, wParam, lParam);
    case STM_SETICON:
        // Forwards as STM_SETIMAGE with IMAGE_ICON, so the ownership check on a replaced picture
        // is kept in one place.
        return SendMessageA(m_hwnd, STM_SETIMAGE, IMAGE_ICON, static_cast<LPARAM>(wParam));
    case STM_GETICON:
        return m_image.Get(IMAGE_ICON);
    case STM_SETIMAGE: {
        // Accepts a bitmap, icon or cursor. The picture that was there before is returned.
        const LRESULT old = m_image.Set(wParam, lParam, 1u << IMAGE_BITMAP | 1u << IMAGE_ICON | 1u << IMAGE_CURSOR);
        // A replaced picture goes back to the caller, who owns it from then on.
        if (old && reinterpret_cast<HGDIOBJ>(old) == m_loadedBitmap)
            m_loadedBitmap = nullptr;
        Redraw();
        return old;
    }
    case STM_GETIMAGE:
        return m_image.Get(wParam);
    default:
        return Control::Handle(message, wParam, lParam);
    }
}

void Static::Paint(HDC hdc)
{
    RECT rc;
    GetClientRect(m_hwnd, &rc);
    // BF_ADJUST shrinks rc by the edge's width, so whatever the type draws next lands inside the
    // sunken border.
    if (Style() & SS_SUNKEN)
        DrawEdge(hdc, &rc, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
    switch (Type()) {
    case SS_BLACKRECT:
        FillRect(hdc, &rc, GetSysColorBrush(COLOR_WINDOWFRAME));
        break;
    case SS_GRAYRECT:
        FillRect(hdc, &rc, GetSysColorBrush(COLOR_BTNSHADOW));
        break;
    case SS_WHITERECT:
        FillRect(hdc, &rc, GetSysColorBrush(COLOR_WINDOW));
        break;
    case SS_BLACKFRAME:
        FrameRect(hdc, &rc, GetSysColorBrush(COLOR_WINDOWFRAME));
        break;
    case SS_GRAYFRAME:
        FrameRect(hdc, &rc, GetSysColorBrush(COLOR_BTNSHADOW));
        break;
    case SS_WHITEFRAME:
        FrameRect(hdc, &rc, GetSysColorBrush(COLOR_WINDOW));
        break;
    case SS_ETCHEDHORZ:
        DrawEdge(hdc, &rc, EDGE_ETCHED, BF_TOP);
        break;
    case SS_ETCHEDVERT:
        DrawEdge(hdc, &rc, EDGE_ETCHED, BF_LEFT);
        break;
    case SS_ETCHEDFRAME:
        DrawEdge(hdc, &rc, EDGE_ETCHED, BF_RECT);
        break;
    case SS_OWNERDRAW: {
        DRAWITEMSTRUCT dis{};
        dis.CtlType = ODT_STATIC;
        dis.CtlID = static_cast<UINT>(Id());
        dis.itemAction = ODA_DRAWENTIRE;
        dis.itemState = Enabled() ? 0 : ODS_DISABLED;
        dis.hwndItem = m_hwnd;
        dis.hDC = hdc;
        dis.rcItem = rc;
        // CtlColor runs before WM_DRAWITEM, as in the text and image paths. Its brush is not used
        // here.
        CtlColor(WM_CTLCOLORSTATIC, hdc);
        // Without a notify target nothing is drawn for an owner-drawn static beyond the optional
        // sunken edge.
        if (HWND target = NotifyTarget())
            SendMessageA(target, WM_DRAWITEM, static_cast<WPARAM>(Id()), reinterpret_cast<LPARAM>(&dis));
        break;
    }
    case SS_ICON:
    case SS_BITMAP:
        PaintImage(hdc, rc);
        break;
    // Every type not listed here, the left, centre, right and simple kinds included, is drawn as
    // text.
    default:
        PaintText(hdc, rc);
        break;
    }
}

void Static::PaintText(HDC hdc, RECT rc)
{
    const DWORD style = Style();
    FillRect(hdc, &rc, CtlColor(WM_CTLCOLORSTATIC, hdc));
    UINT format = DT_EXPANDTABS;
    switch (Type()) {
    case SS_CENTER: format |= DT_CENTER | DT_WORDBREAK; break;
    case SS_RIGHT: format |= DT_RIGHT | DT_WORDBREAK; break;
    case SS_SIMPLE:
    case SS_LEFTNOWORDWRAP: format |= DT_LEFT | DT_SINGLELINE; break;
    default: format |= DT_LEFT | DT_WORDBREAK; break;
    }
    // SS_CENTERIMAGE centres the text vertically, which needs a single line, so word breaking is
    // dropped. For example, SS_CENTER with it gives DT_EXPANDTABS | DT_CENTER | DT_SINGLELINE |
    // DT_VCENTER.
    if (style & SS_CENTERIMAGE)
        format = (format & ~DT_WORDBREAK) | DT_SINGLELINE | DT_VCENTER;
    if (style & SS_NOPREFIX)
        format |= DT_NOPREFIX;
    // Each ellipsis style also forces a single line, whatever alignment was chosen above.
    switch (style & SS_ELLIPSISMASK) {
    case SS_ENDELLIPSIS: format |= DT_END_ELLIPSIS | DT_SINGLELINE; break;
    case SS_PATHELLIPSIS: format |= DT_PATH_ELLIPSIS | DT_SINGLELINE; break;
    case SS_WORDELLIPSIS: format |= DT_WORD_ELLIPSIS | DT_SINGLELINE; break;
    default: break;
    }
    SelectObject(hdc, Font());
    DrawControlText(hdc, Text(), &rc, format, Enabled());
}

void Static::PaintImage(HDC hdc, RECT rc)
{
    // The background is filled before the empty check, so a static with no picture still paints
    // its colour.
    FillRect(hdc, &rc, CtlColor(WM_CTLCOLORSTATIC, hdc));
    if (!m_image.handle)
        return;
    const SIZE size = ImageSize(m_image.handle, m_image.type);
    int x = rc.left, y = rc.top;
    // Centring splits the spare room evenly. For example, a 100×40 client with a 32×32 icon gives
    // x += 34 and y += 4. A picture larger than the client gets a negative offset and is cropped
    // on both sides.
    if (Style() & SS_CENTERIMAGE) {
        x += (rc.right - rc.left - size.cx) / 2;
        y += (rc.bottom - rc.top - size.cy) / 2;
    }
    DrawImage(hdc, m_image.handle, m_image.type, x, y);
}

} // namespace

bool RegisterStatic()
{
    // The function-local static registers the class only on the first call, and later calls return
    // that first result.
    static const bool registered = RegisterControl(WC_STATIC, ControlProc<Static>, CS_DBLCLKS);
    return registered;
}

} // namespace tavrin::controls
