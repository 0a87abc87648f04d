/*
 * Loads strings, menus, bitmaps and dialog templates. For the first three it looks in the
 * toolkit's resource module when that module holds the resource, and otherwise in
 * AfxGetResourceHandle's module. One manager is made on the first call to XTPGetResourceManager.
 */
#include "toolkit/commandbars/services/XTPResourceManager.h"

#include "platform/mfc/GdiObject.h"
#include "platform/mfc/Menu.h"
#include "platform/mfc/Resource.h"
#include "platform/win/Menu.h"
#include "platform/win/ResourceImage.h"
#include "toolkit/controls/common/XTGlobalData.h"

#include <memory>

namespace {

// The toolkit's module when it holds the resource, else the application's.
HMODULE ModuleFor(LPCSTR name, LPCSTR type)
{
    HMODULE toolkit = XTGetResourceHandle();
    // FindResourceA is only a presence test here. A null toolkit handle sends every lookup to the
    // application.
    if (toolkit && ::FindResourceA(toolkit, name, type))
        return toolkit;
    return AfxGetResourceHandle();
}

} // namespace

BOOL CXTPResourceManager::LoadString(CString* pString, UINT nID)
{
    if (!pString)
        return FALSE;
    HMODULE toolkit = XTGetResourceHandle();
    // Strings are stored sixteen to a block, in block (nID>>4)+1, so ID 100 lives in block 7.
    if (toolkit && ::FindResourceA(toolkit, MAKEINTRESOURCEA((nID >> 4) + 1), RT_STRING)) {
        std::string gbk;
        if (tavrin::win::LoadResourceString(toolkit, nID, gbk)) {
            *pString = gbk.c_str();
            return TRUE;
        }
    }
    // An empty string counts as failure even when AfxLoadString succeeds.
    return AfxLoadString(nID, *pString) && !pString->IsEmpty();
}

BOOL CXTPResourceManager::LoadMenu(CMenu* pMenu, UINT nID)
{
    if (!pMenu)
        return FALSE;
    HMENU hMenu = ::LoadMenuA(ModuleFor(MAKEINTRESOURCEA(nID), RT_MENU), MAKEINTRESOURCEA(nID));
    return hMenu && pMenu->Attach(hMenu);
}

BOOL CXTPResourceManager::LoadBitmap(CBitmap* pBitmap, UINT nID)
{
    if (!pBitmap)
        return FALSE;
    HBITMAP hBitmap = ::LoadBitmapA(ModuleFor(MAKEINTRESOURCEA(nID), RT_BITMAP), MAKEINTRESOURCEA(nID));
    return hBitmap && pBitmap->Attach(hBitmap);
}

LPCVOID CXTPResourceManager::LoadDialogTemplate(LPCTSTR lpszTemplate)
{
    HMODULE module = AfxGetResourceHandle();
    // Unlike the other loaders, this one never looks in the toolkit module.
    HRSRC resource = ::FindResourceA(module, lpszTemplate, RT_DIALOG);
    if (!resource)
        return nullptr;
    return ::LockResource(::LoadResource(module, resource));
}

CXTPResourceManager* XTPGetResourceManager()
{
    // Function-local static: built on the first call and destroyed at process exit.
    static std::unique_ptr<CXTPResourceManager> manager(new CXTPResourceManager);
    return manager.get();
}
