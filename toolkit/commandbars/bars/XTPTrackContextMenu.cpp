/*
 * Shows a CMenu as a toolkit popup bar. The menu is loaded into a new popup bar owned by pWnd, may
 * be given icons from a toolbar bitmap, and is tracked through the command bars. A null menu
 * returns 0, and without a paint manager the plain Win32 menu is tracked instead.
 */
#include "toolkit/commandbars/bars/XTPTrackContextMenu.h"

#include "platform/mfc/Menu.h"
#include "platform/mfc/Wnd.h"
#include "platform/win/PopupMenu.h"
#include "toolkit/commandbars/bars/XTPCommandBars.h"
#include "toolkit/commandbars/services/XTPImageManager.h"
#include "toolkit/commandbars/themes/XTPPaintManager.h"
#include "toolkit/commandbars/bars/XTPPopupBar.h"

int XTPTrackContextMenu(CMenu* pMenu, UINT nFlags, int x, int y, CWnd* pWnd, int nIDBitmap)
{
    HMENU hMenu = pMenu ? pMenu->GetSafeHmenu() : nullptr;
    if (!hMenu)
        return 0;
    // Without a paint manager there are no popup bars: the plain menu is shown.
    if (!XTPPaintManager())
        return ::TrackPopupMenu(hMenu, nFlags, x, y, 0, AfxHwndOf(pWnd), nullptr);
    CXTPPopupBar* pPopup = CXTPPopupBar::CreatePopupBar(nullptr);
    pPopup->SetOwner(pWnd);
    int nResult = 0;
    if (pPopup->LoadMenu(pMenu, TRUE)) {
        if (nIDBitmap > 0) {
            auto* pImages = new CXTPImageManager;
            pImages->SetIcons(static_cast<UINT>(nIDBitmap));
            pPopup->SetImageManager(pImages);
        }
        // TPM_NONOTIFY is added to the caller's flags. If LoadMenu fails, the result stays 0.
        nResult = static_cast<int>(CXTPCommandBars::TrackPopupBar(pPopup, nFlags | TPM_NONOTIFY, x, y));
    }
    pPopup->InternalRelease();
    return nResult;
}
