/*
 * Puts a browser view into a dialog in place of a static control and hands each navigation to the
 * parent, which may cancel it. Key messages and mouse activation go to the plain window defaults
 * rather than to the view's frame-based handling.
 */
#include "app/HtmlCtrl.h"

#include "platform/mfc/WndMessages.h"

IMPLEMENT_DYNAMIC(CHtmlCtrl, CDocHostHtmlView)

BEGIN_MESSAGE_MAP(CHtmlCtrl, CDocHostHtmlView)
    ON_WM_MOUSEACTIVATE()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

BOOL CHtmlCtrl::CreateFromStatic(UINT nID, CWnd* pParent)
{
    if (!pParent)
        return FALSE;
    CWnd* pStatic = pParent->GetDlgItem(static_cast<int>(nID));
    if (!pStatic)
        return FALSE;
    CRect rect;
    pStatic->GetWindowRect(&rect);
    // Create takes the rectangle in the parent's client coordinates, the same as the static
    // occupied.
    pParent->ScreenToClient(&rect);
    // By handle: the static's object is a temporary that goes with its window.
    ::DestroyWindow(pStatic->m_hWnd);
    return Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, rect, pParent, nID, nullptr);
}

BOOL CHtmlCtrl::PreTranslateMessage(MSG* pMsg)
{
    // FALSE leaves key messages untranslated here, for the normal dispatch to deliver.
    if (pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST)
        return FALSE;
    return CDocHostHtmlView::PreTranslateMessage(pMsg);
}

void CHtmlCtrl::OnBeforeNavigate2(LPCTSTR lpszURL, DWORD, LPCTSTR, CByteArray&, LPCTSTR, BOOL* pbCancel)
{
    // The parent can set *pbCancel during the send. With no parent, the navigation simply goes
    // ahead.
    if (CWnd* pParent = GetParent())
        pParent->SendMessage(WM_LINK_CLICKED, reinterpret_cast<WPARAM>(lpszURL), reinterpret_cast<LPARAM>(pbCancel));
}

// Default() gives the window procedure's own answer instead of the view base's activation
// handling.
int CHtmlCtrl::OnMouseActivate(CWnd*, UINT, UINT) { return static_cast<int>(Default()); }

void CHtmlCtrl::OnDestroy() { Default(); }
