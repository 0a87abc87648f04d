/*
 * Implements three scoped memory DCs. Each constructor creates a compatible memory DC and selects
 * a bitmap into it, and the destructor copies the bitmap to its target, restores the old bitmap
 * and deletes both. CXTBufferedDC falls back to drawing straight onto its target, and CXTMemDC
 * reports through IsValid whether buffering was set up.
 */
#include "toolkit/controls/common/XTMemDC.h"

#include "platform/win/Window.h"

CXTBufferedDC::CXTBufferedDC(HDC hDestDC, RECT rect) : m_hDestDC(hDestDC), m_rect(rect)
{
    HDC memory = ::CreateCompatibleDC(hDestDC);
    // The bitmap reaches the rectangle's right and bottom so that destination coordinates work
    // unchanged. A rect of (100,50)-(300,150) gets a 300x150 bitmap, and only the 200x100 part at
    // (100,50) is copied back.
    HBITMAP bitmap = memory ? ::CreateCompatibleBitmap(hDestDC, m_rect.right, m_rect.bottom) : nullptr;
    if (!bitmap) {
        // Without a bitmap the painting would be lost: paint straight through.
        if (memory)
            ::DeleteDC(memory);
        // The destination is only attached here, and the destructor detaches it instead of
        // deleting it.
        Attach(hDestDC);
        return;
    }
    Attach(memory);
    m_bitmap.Attach(bitmap);
    m_hOldBitmap = ::SelectObject(memory, bitmap);
    m_bBuffered = TRUE;
}

CXTBufferedDC::~CXTBufferedDC()
{
    if (!m_bBuffered) {
        Detach();
        return;
    }
    ::BitBlt(m_hDestDC, m_rect.left, m_rect.top, m_rect.Width(), m_rect.Height(), m_hDC, m_rect.left, m_rect.top,
             SRCCOPY);
    ::SelectObject(m_hDC, m_hOldBitmap);
    m_bitmap.DeleteObject();
    DeleteDC();
}

CXTBitmapDC::CXTBitmapDC(CDC* pDC, CBitmap* pBitmap)
{
    CreateCompatibleDC(pDC);
    // With no DC or no bitmap nothing is selected, and the destructor skips the restore.
    if (m_hDC && pBitmap && pBitmap->m_hObject)
        m_hOldBitmap = ::SelectObject(m_hDC, pBitmap->m_hObject);
}

CXTBitmapDC::~CXTBitmapDC()
{
    if (m_hOldBitmap)
        ::SelectObject(m_hDC, m_hOldBitmap);
    if (m_hDC)
        DeleteDC();
}

IMPLEMENT_DYNAMIC(CXTMemDC, CDC)

CXTMemDC::CXTMemDC(CDC* pDC, const CRect& rect, COLORREF clrFill) : m_pDC(pDC), m_rc(rect)
{
    if (m_rc.IsRectEmpty() && pDC)
        pDC->GetClipBox(&m_rc);
    if (!CreateCompatibleDC(pDC))
        return;
    if (pDC && pDC->m_hAttribDC)
        SetMapMode(pDC->GetMapMode());
    // Compatible with the target, or with the screen: a bitmap compatible
    // with a fresh memory DC would be monochrome.
    HDC screen = pDC ? nullptr : ::GetDC(nullptr);
    // Sized to m_rc alone, so drawing at (0,0) lands at m_rc's top-left corner on the target.
    HBITMAP bitmap = ::CreateCompatibleBitmap(pDC ? pDC->m_hDC : screen, m_rc.Width(), m_rc.Height());
    if (screen)
        ::ReleaseDC(nullptr, screen);
    if (!bitmap) {
        DeleteDC();
        return;
    }
    m_bitmap.Attach(bitmap);
    m_hOldBitmap = ::SelectObject(m_hDC, bitmap);
    if (clrFill != XT_MEMDC_NOFILL)
        FillSolidRect(0, 0, m_rc.Width(), m_rc.Height(), clrFill);
    // Set only after every step has succeeded; otherwise the destructor does nothing, because the
    // DC was already deleted here.
    m_bValid = TRUE;
}

CXTMemDC::~CXTMemDC()
{
    if (!m_bValid)
        return;
    if (m_pDC)
        m_pDC->BitBlt(m_rc.left, m_rc.top, m_rc.Width(), m_rc.Height(), this, 0, 0, SRCCOPY);
    ::SelectObject(m_hDC, m_hOldBitmap);
    m_bitmap.DeleteObject();
    DeleteDC();
}
