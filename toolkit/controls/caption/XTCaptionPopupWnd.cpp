/*
 * Hosts a borrowed child window in a tool-window popup, under an inner caption with a pin button,
 * and uses posted messages to ask the owning caption to close or pin it. Create moves the child
 * into the popup, builds the inner caption and button, and then starts a short timer. On each tick
 * CheckFocus looks at the keyboard focus; once the focus is outside the popup, it stops the timer
 * and posts a close request. RecalcLayout stacks the inner caption over the child. OnDestroy
 * returns the child to the parent it had before Create, so the child outlives the popup.
 */
#include "toolkit/controls/caption/XTCaptionPopupWnd.h"

#include "platform/mfc/Exception.h"
#include "platform/mfc/ImageList.h"
#include "platform/mfc/Resource.h"
#include "platform/mfc/WinApp.h"
#include "platform/mfc/WndMessages.h"
#include "toolkit/commandbars/services/XTPResourceManager.h"
#include "toolkit/controls/common/XTColorManager.h"
#include "toolkit/res/ToolkitIds.h"

namespace {
// The window class that RegisterPopupClass registers and that CreateEx names in Create.
constexpr char kClassName[] = "XTCaptionPopupWnd";
constexpr UINT_PTR kFocusTimer = 1;
// The focus is polled every 10 ms.
constexpr UINT kFocusElapse = 10;
constexpr DWORD kPinButtonStyle = 0x10000F4B;
// The height of the inner caption strip; the child gets the client area below it.
constexpr int kInnerCaptionHeight = 19;
constexpr int kPinWidth = 16;

void RegisterPopupClass()
{
    // The lambda runs once, when the first popup is constructed. Its result is kept, so a failed
    // registration makes every later constructor throw as well.
    static const bool registered = [] {
        WNDCLASS wc{};
        HINSTANCE instance = AfxGetInstanceHandle();
        // If the class already exists for this instance, registration is skipped.
        if (::GetClassInfoA(instance, kClassName, &wc))
            return true;
        // The failed GetClassInfoA call may have written to wc, so wc is cleared before it is
        // filled.
        wc = WNDCLASS{};
        wc.style = CS_VREDRAW | CS_HREDRAW;
        wc.lpfnWndProc = ::DefWindowProcA;
        wc.hInstance = instance;
        wc.hCursor = ::LoadCursorA(nullptr, IDC_ARROW);
        // A system colour index plus one is how Win32 names a class background brush.
        wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
        wc.lpszClassName = kClassName;
        return AfxRegisterClass(&wc) != FALSE;
    }();
    if (!registered)
        AfxThrowResourceException();
}
} // namespace

IMPLEMENT_DYNAMIC(CXTCaptionPopupWnd, CWnd)

BEGIN_MESSAGE_MAP(CXTCaptionPopupWnd, CWnd)
    ON_WM_TIMER()
    ON_WM_PAINT()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

CXTCaptionPopupWnd::CXTCaptionPopupWnd()
{
    RegisterPopupClass();
}

// Destroying the window first runs OnDestroy, which hands the child back. Only then are the two
// extracted icons, owned by this object, freed.
CXTCaptionPopupWnd::~CXTCaptionPopupWnd()
{
    if (m_hWnd)
        DestroyWindow();
    if (m_hIconOff)
        ::DestroyIcon(m_hIconOff);
    if (m_hIconOn)
        ::DestroyIcon(m_hIconOn);
}

BOOL CXTCaptionPopupWnd::Create(const CRect& rect, CXTCaption* pCaption, CWnd* pChild)
{
    // Fails without storing anything when either window is missing.
    if (!pCaption || !pCaption->GetSafeHwnd() || !pChild || !pChild->GetSafeHwnd())
        return FALSE;
    m_pParentWnd = pCaption;
    m_pChildWnd = pChild;
    if (!CreateEx(WS_EX_TOOLWINDOW, kClassName, nullptr, WS_POPUP | WS_VISIBLE | WS_DLGFRAME, rect, pCaption, 0))
        return FALSE;
    // The old parent is read before SetParent moves the child, so RestoreParent can undo the move.
    m_hWndChildParent = ::GetParent(pChild->GetSafeHwnd());
    pChild->SetParent(this);

    CString pinText;
    XTPGetResourceManager()->LoadString(&pinText, XT_IDS_CLICK_PIN);
    const CRect none(0, 0, 0, 0);
    // Both controls start with empty rectangles; RecalcLayout is what sizes them.
    if (!m_Caption.Create(this, pinText, 0, WS_CHILD | WS_VISIBLE, none))
        return FALSE;
    m_Caption.SetTheme(xtThemeDefault);
    if (!m_CaptionButton.Create(nullptr, kPinButtonStyle, none, this, XT_IDC_CAPTION_BUTTON))
        return FALSE;
    CImageList images;
    // Magenta is the mask colour, frame 0 becomes the off icon and frame 1 the on icon. If the
    // bitmap fails to load, the button simply has no icon.
    if (images.Create(XT_IDB_CAPTION_BUTTONS, 16, 1, RGB(255, 0, 255))) {
        m_hIconOff = images.ExtractIcon(0);
        m_hIconOn = images.ExtractIcon(1);
        m_CaptionButton.SetIcon(CSize(16, 15), m_hIconOff, m_hIconOn, FALSE);
    }
    if (XTGetThemeManager()->GetTheme() != xtThemeDefault)
        m_CaptionButton.SetXButtonStyle(BS_XT_FLAT, FALSE);
    // Polling starts only after every part exists, so CheckFocus never sees a half-built popup.
    SetTimer(kFocusTimer, kFocusElapse);
    return TRUE;
}

void CXTCaptionPopupWnd::RecalcLayout()
{
    if (!m_hWnd)
        return;
    CRect rc;
    GetClientRect(&rc);
    // The 2-pixel inset leaves room for the frame OnPaint draws. For a 200x150 client: caption
    // 2..198 x 2..21; pin 182..198, shrunk to rows 4..19 and shifted left to 180..196; child
    // 2..198 x 21..148.
    rc.DeflateRect(2, 2);
    CRect caption(rc.left, rc.top, rc.right, rc.top + kInnerCaptionHeight);
    if (m_Caption.GetSafeHwnd())
        m_Caption.MoveWindow(caption);
    if (m_CaptionButton.GetSafeHwnd()) {
        CRect pin(caption.right - kPinWidth, caption.top, caption.right, caption.bottom);
        pin.DeflateRect(0, 2);
        pin.OffsetRect(-2, 0);
        m_CaptionButton.MoveWindow(pin);
    }
    if (m_pChildWnd && m_pChildWnd->GetSafeHwnd())
        m_pChildWnd->MoveWindow(CRect(rc.left, caption.bottom, rc.right, rc.bottom));
}

void CXTCaptionPopupWnd::RestoreParent()
{
    // The child is moved back only when both it and its old parent still exist. The stored handle
    // is cleared either way, so a second call does nothing.
    if (m_pChildWnd && m_pChildWnd->GetSafeHwnd() && m_hWndChildParent && ::IsWindow(m_hWndChildParent))
        ::SetParent(m_pChildWnd->GetSafeHwnd(), m_hWndChildParent);
    m_hWndChildParent = nullptr;
}

void CXTCaptionPopupWnd::PostToCaption(UINT message)
{
    // The caption checks lParam: a request of a popup already gone does nothing.
    if (m_pParentWnd && m_pParentWnd->GetSafeHwnd())
        m_pParentWnd->PostMessage(message, 0, reinterpret_cast<LPARAM>(m_hWnd));
}

void CXTCaptionPopupWnd::CheckFocus()
{
    HWND focus = ::GetFocus();
    // Focus on the popup or any of its descendants, including the child and the pin button, keeps
    // it open. A null focus counts as outside.
    if (focus && (focus == m_hWnd || ::IsChild(m_hWnd, focus)))
        return;
    // One request is enough; the caption closes the popup when it reads it.
    KillTimer(kFocusTimer);
    PostToCaption(WM_CAPTION_POPUP_CLOSE);
}

void CXTCaptionPopupWnd::OnTimer(UINT_PTR nIDEvent)
{
    // Any other timer ID goes to the default handling.
    if (nIDEvent == kFocusTimer)
        CheckFocus();
    else
        Default();
}

BOOL CXTCaptionPopupWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // Only a notification from the pin button's own handle counts. Other notification codes from
    // it are swallowed, and everything else goes to the base class.
    if (LOWORD(wParam) == XT_IDC_CAPTION_BUTTON && reinterpret_cast<HWND>(lParam) == m_CaptionButton.GetSafeHwnd()) {
        if (HIWORD(wParam) == BN_CLICKED)
            PostToCaption(WM_CAPTION_POPUP_PIN);
        return TRUE;
    }
    return CWnd::OnCommand(wParam, lParam);
}

void CXTCaptionPopupWnd::OnPaint()
{
    CPaintDC dc(this);
    CRect rc;
    GetClientRect(&rc);
    CXTColorManager* colors = XTGetColorManager();
    // A one-pixel sunken edge inside the 2-pixel margin RecalcLayout leaves.
    dc.Draw3dRect(rc, colors->GetColor(COLOR_BTNSHADOW), colors->GetColor(COLOR_BTNHIGHLIGHT));
    // The inner caption is repainted together with the frame, without erasing its background.
    if (m_Caption.GetSafeHwnd())
        m_Caption.Invalidate(FALSE);
}

void CXTCaptionPopupWnd::OnDestroy()
{
    // Child windows are destroyed with their parent, so the child is handed back before the popup
    // goes.
    RestoreParent();
    Default();
}
