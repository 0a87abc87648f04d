// The new-information popup: an always-on-top skin with a centred text that
// slides out of the taskbar's edge of the work area, stays a while, slides
// back and hides. A click in its close box only hides it; a click elsewhere
// hides it and posts WM_SHOW_ITEM for its class and tab to the parent. The
// main frame owns every popup, reuses hidden ones and stacks busy ones.
#pragma once

#include "platform/mfc/GdiObject.h"
#include "platform/mfc/Wnd.h"

#include <vector>

class CSchoolClass;

// wParam the CSchoolClass, lParam the list tab; posted by a popup.
#define WM_SHOW_ITEM (WM_USER + 123)

class CTaskbarNotifier : public CWnd {
public:
    // Animation states.
    enum { kHidden = 0, kAppearing = 1, kShown = 2, kDisappearing = 3 };
    // Slide directions, by the taskbar's edge.
    enum { kDown = 1, kRight = 2, kLeft = 3, kUp = 4 };
    // Timers of the window.
    enum { kAppearTimer = 1, kStayTimer = 2, kDisappearTimer = 3 };
    // The close box of the skin, in client coordinates (right and bottom excluded).
    static constexpr RECT kCloseBox = {166, 11, 175, 20};

    // Where a popup of the skin's size slides out for a stacking index on a
    // work area: its direction, its anchor and the rectangle it fills once
    // fully out. The stack runs along the taskbar's edge of the work area
    // and goes on in a further column (or row) where it would leave it;
    // with every place taken it starts again at the first.
    struct Placement {
        int direction = kUp;
        POINT anchor{};
        RECT out{};
    };
    static Placement PlaceOnWorkArea(const RECT& work, SIZE screen, SIZE skin, int index);
    // Hides every other popup that is out where `shown` comes out: a stack
    // fuller than the work area holds lets the earlier popup go.
    static void HideCovered(const std::vector<CTaskbarNotifier*>& popups, const CTaskbarNotifier* shown);

    CTaskbarNotifier();
    ~CTaskbarNotifier() override;

    // A hidden topmost popup without a taskbar button; pParent receives the clicks.
    BOOL Create(CWnd* pParent);
    // The skin from a bitmap resource; with red, green and blue each 0 to 255
    // the pixels of that colour are cut out of the window. FALSE when the
    // bitmap cannot be loaded (the skin size is then 0).
    BOOL SetSkin(UINT nBitmapID, int red = -1, int green = -1, int blue = -1);
    // Style bits: 1 bold, 2 italic, 4 underline; the size in tenths of a point.
    void SetTextFont(LPCTSTR lpszFace, int nSize, int nNormalStyle, int nHoverStyle);
    void SetTextColor(COLORREF normal, COLORREF hover);
    void SetTextRect(const RECT& rect);
    // Slides out with the text. A skin smaller than one step is not shown.
    void Show(LPCTSTR lpszText, DWORD dwAppear, DWORD dwStay, DWORD dwDisappear, int nUnused = 1);
    void Hide();

    int GetAnimState() const { return m_nAnimState; }
    int GetDirection() const { return m_nDirection; }
    // Where it stands once fully out; empty while hidden.
    CRect GetOutRect() const { return m_nAnimState == kHidden ? CRect() : m_rcOut; }
    const CString& GetText() const { return m_strText; }
    BOOL IsHovering() const { return m_bHover; }
    COLORREF GetCurrentTextColor() const { return m_bHover ? m_crHover : m_crNormal; }
    CSize GetSkinSize() const { return CSize(m_nSkinWidth, m_nSkinHeight); }
    DWORD GetAppearInterval() const { return m_dwAppearInterval; }
    DWORD GetDisappearInterval() const { return m_dwDisappearInterval; }

    int m_nStackIndex = 0;
    CSchoolClass* m_pClass = nullptr;
    int m_nTab = 0;

    void OnPaint();
    void OnTimer(UINT_PTR nIDEvent);
    void OnMouseMove(UINT nFlags, CPoint point);
    void OnMouseHover(UINT nFlags, CPoint point);
    void OnMouseLeave();
    BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    void OnLButtonUp(UINT nFlags, CPoint point);

protected:
    void AppearStep();
    void DisappearStep();
    void Place(int x, int y, int cx, int cy);
    void ApplyRegion(int red, int green, int blue);

    static constexpr int kStep = 2;

    CWnd* m_pParent = nullptr;
    CFont m_fontNormal;
    CFont m_fontHover;
    COLORREF m_crNormal = RGB(133, 146, 181);
    COLORREF m_crHover = RGB(10, 36, 106);
    HCURSOR m_hHandCursor = nullptr;
    CBitmap m_skin;
    CRect m_rcText;
    int m_nSkinWidth = 0;
    int m_nSkinHeight = 0;
    CString m_strText;
    BOOL m_bHover = FALSE;
    int m_nAnimState = kHidden;
    DWORD m_dwAppear = 0;
    DWORD m_dwStay = 0;
    DWORD m_dwDisappear = 0;
    DWORD m_dwAppearInterval = 0;
    DWORD m_dwDisappearInterval = 0;
    int m_nAnchorX = 0;
    int m_nAnchorY = 0;
    int m_nCurrentX = 0;
    int m_nCurrentY = 0;
    int m_nDirection = kUp;
    CRect m_rcOut;

    DECLARE_MESSAGE_MAP()
};
