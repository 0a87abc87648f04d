/*
 * A process-wide image manager maps command IDs to icon sets; each set holds icons by width and by
 * state: normal, disabled, hot and checked. The SetIcons overloads chain from a toolbar resource
 * to a bitmap. The bitmap is then either turned into a masked image list or, when alpha, cut into
 * 32-bit strips, and every path ends in SetIcon. AlphaBlend is looked up in msimg32 at
 * construction and used by DrawAlphaBitmap. DoPropExchange stores every set, or replaces them all
 * on load, and drops a set that fails halfway.
 */
#include "toolkit/commandbars/services/XTPImageManager.h"

#include "platform/mfc/Archive.h"
#include "platform/mfc/Dc.h"
#include "platform/mfc/GdiObject.h"
#include "platform/mfc/ImageList.h"
#include "platform/mfc/Resource.h"
#include "platform/win/OptionalLibrary.h"
#include "platform/win/ResourceImage.h"
#include "toolkit/commandbars/state/XTPPropExchange.h"
#include "toolkit/commandbars/services/XTPTransparentBitmap.h"
#include "toolkit/controls/common/XTMemDC.h"

#include <cstring>
#include <memory>
#include <new>
#include <vector>

CXTPImageManager::CXTPImageManager()
{
    // The library is loaded at run time. If it or its AlphaBlend export is missing,
    // m_pfnAlphaBlend stays null and DrawAlphaBitmap draws nothing.
    m_hMsImgDll = ::LoadLibraryA("msimg32.dll");
    if (m_hMsImgDll)
        m_pfnAlphaBlend = reinterpret_cast<PFNALPHABLEND>(reinterpret_cast<void (*)()>(::GetProcAddress(m_hMsImgDll, "AlphaBlend")));
}

CXTPImageManager::~CXTPImageManager()
{
    // The sets are removed before the library is freed.
    RemoveAll();
    if (m_hMsImgDll)
        ::FreeLibrary(m_hMsImgDll);
}

BOOL CXTPImageManager::SetIcons(UINT nIDResourceBitmap, const UINT* pCommands, int nCount, CSize szIcon, int nState)
{
    BOOL bAlpha = CXTPImageManagerIcon::IsAlphaBitmapResource(nIDResourceBitmap);
    HBITMAP hBitmap = bAlpha ? CXTPImageManagerIcon::LoadAlphaBitmap(nIDResourceBitmap)
                             : ::LoadBitmapA(AfxFindResourceHandle(MAKEINTRESOURCEA(nIDResourceBitmap), RT_BITMAP),
                                             MAKEINTRESOURCEA(nIDResourceBitmap));
    if (!hBitmap)
        return FALSE;
    CBitmap bitmap;
    bitmap.Attach(hBitmap);
    BITMAP bm{};
    bitmap.GetObject(sizeof bm, &bm);
    // With no size given, the width is split evenly by the count and the height is the bitmap's.
    // Example: a 160x16 bitmap with nCount 10 gives 16x16 icons. abs handles a negative, top-down
    // height.
    if (szIcon == CSize(0, 0)) {
        // No count and no size leaves nothing to cut by.
        if (nCount <= 0)
            return FALSE;
        szIcon = CSize(bm.bmWidth / nCount, std::abs(bm.bmHeight));
    }
    // With a size but no count, the count comes from the width: 160 / 16 = 10.
    if (nCount == 0 && szIcon.cx > 0)
        nCount = bm.bmWidth / szIcon.cx;
    return SetIcons(bitmap, pCommands, nCount, szIcon, nState, bAlpha);
}

BOOL CXTPImageManager::SetIcons(CBitmap& bmpIcons, const UINT* pCommands, int nCount, CSize szIcon, int nState,
                                BOOL bAlpha)
{
    if (szIcon.cx <= 0 || !bmpIcons.GetSafeHandle())
        return FALSE;
    // A bitmap without alpha goes through a masked 24-bit image list, keyed on the colour
    // CXTPTransparentBitmap reports. Alpha bitmaps are cut by hand so their alpha channel is kept.
    if (!bAlpha) {
        CImageList list;
        if (!list.Create(szIcon.cx, szIcon.cy, ILC_COLOR24 | ILC_MASK, 0, 1))
            return FALSE;
        list.Add(&bmpIcons, CXTPTransparentBitmap(static_cast<HBITMAP>(bmpIcons.GetSafeHandle())).GetTransparentColor());
        return SetIcons(list, pCommands, nCount, szIcon, nState);
    }

    int cx = 0, cy = 0;
    std::vector<BYTE> bits;
    // The strip must split exactly: 48 pixels wide with 16-pixel icons gives 3 images, and 50 wide
    // is rejected.
    if (!XTPImageBits::Read32(static_cast<HBITMAP>(bmpIcons.GetSafeHandle()), cx, cy, bits) || cx % szIcon.cx != 0)
        return FALSE;
    int n = cx / szIcon.cx;
    std::vector<HBITMAP> images;
    for (int i = 0; i < n; ++i) {
        BYTE* pDest = nullptr;
        HBITMAP hImage = XTPImageBits::Create32(szIcon.cx, cy, &pDest);
        if (!hImage) {
            // Icons are set only after every strip is cut, so a failure here deletes the strips
            // made so far and leaves the sets unchanged.
            for (HBITMAP h : images)
                ::DeleteObject(h);
            return FALSE;
        }
        // Each row of image i starts at cx*4*y + nRow*i bytes. Example: with cx 48 and icon width
        // 16, nRow is 64, and row y of image 2 starts at 192*y + 128.
        size_t nRow = static_cast<size_t>(szIcon.cx) * 4;
        for (int y = 0; y < cy; ++y)
            std::memcpy(pDest + nRow * static_cast<size_t>(y),
                        bits.data() + static_cast<size_t>(cx) * 4 * static_cast<size_t>(y) + nRow * static_cast<size_t>(i),
                        nRow);
        images.push_back(hImage);
    }
    // When the image count equals nCount, every entry gets its own image, command 0 included.
    // Otherwise zero IDs are skipped without using an image. Example: commands {1,0,2} with 2
    // images gives 1 image 0 and 2 image 1; with 3 images, each entry takes its own image.
    BOOL bExact = n == nCount;
    for (int i = 0, j = 0; i < nCount && j < n; ++i) {
        if (pCommands && !bExact && pCommands[i] == 0)
            continue;
        CXTPImageManagerIconHandle hImage(images[static_cast<size_t>(j)]);
        SetIcon(hImage, pCommands ? pCommands[i] : static_cast<UINT>(i), szIcon, nState);
        ++j;
    }
    // The strips are deleted here, after every SetIcon call has been given them.
    for (HBITMAP h : images)
        ::DeleteObject(h);
    return TRUE;
}

BOOL CXTPImageManager::SetIcons(CImageList& imlIcons, const UINT* pCommands, int nCount, CSize szIcon, int nState)
{
    if (!imlIcons.GetSafeHandle())
        return FALSE;
    int nImages = imlIcons.GetImageCount();
    // With no count and no command list, every image is used, under IDs 0 to n-1.
    if (nCount == 0 && !pCommands)
        nCount = nImages;
    if (szIcon == CSize(0, 0) && nCount > 0) {
        IMAGEINFO info{};
        if (imlIcons.GetImageInfo(0, &info))
            szIcon = CSize(info.rcImage.right - info.rcImage.left, info.rcImage.bottom - info.rcImage.top);
    }
    // Zero IDs are skipped under the same rule as the alpha path. j can run past the last image
    // when there are more nonzero commands than images; then no icon comes back and the call
    // fails, keeping the icons already set.
    BOOL bExact = nImages == nCount;
    for (int i = 0, j = 0; i < nCount; ++i) {
        if (pCommands && !bExact && pCommands[i] == 0)
            continue;
        HICON hIcon = ::ImageList_GetIcon(imlIcons.GetSafeHandle(), j, ILD_NORMAL);
        if (!hIcon)
            return FALSE;
        {
            CXTPImageManagerIconHandle hImage(hIcon);
            SetIcon(hImage, pCommands ? pCommands[i] : static_cast<UINT>(i), szIcon, nState);
        }
        ::DestroyIcon(hIcon);
        ++j;
    }
    return TRUE;
}

BOOL CXTPImageManager::SetIcons(UINT nIDResourceToolBar, UINT nIDResourceBitmap, int nState)
{
    HMODULE module = AfxFindResourceHandle(MAKEINTRESOURCEA(nIDResourceToolBar), RT_TOOLBAR);
    HRSRC resource = ::FindResourceA(module, MAKEINTRESOURCEA(nIDResourceToolBar), RT_TOOLBAR);
    if (!resource)
        return FALSE;
    DWORD dwSize = ::SizeofResource(module, resource);
    const auto* pData = static_cast<const BYTE*>(::LockResource(::LoadResource(module, resource)));
    if (!pData || dwSize < 8)
        return FALSE;
    // The resource is read as little-endian WORDs. Word 3 is the item count and the item IDs
    // follow from word 4, after the 8-byte header.
    auto word = [pData](size_t i) { return static_cast<WORD>(pData[i * 2] | (pData[i * 2 + 1] << 8)); };
    size_t nItems = word(3);
    // The item count is checked against the resource size before any item is read.
    if (8 + nItems * 2 > dwSize)
        return FALSE;
    std::vector<UINT> commands;
    // Zero items are dropped. The bitmap is then cut evenly by the remaining count: 5 items with
    // one zero give 4 commands, and a 64-wide bitmap gives 16-wide icons.
    for (size_t i = 0; i < nItems; ++i)
        if (word(4 + i))
            commands.push_back(word(4 + i));
    if (commands.empty())
        return FALSE;
    return SetIcons(nIDResourceBitmap, commands.data(), static_cast<int>(commands.size()), CSize(0, 0), nState);
}

BOOL CXTPImageManager::SetIcons(UINT nIDResourceToolBar, int nState)
{
    // The toolbar and its bitmap share one resource ID here.
    return SetIcons(nIDResourceToolBar, nIDResourceToolBar, nState);
}

BOOL CXTPImageManager::SetIcon(const CXTPImageManagerIconHandle& hIcon, UINT nIDCommand, CSize szIcon, int nState)
{
    if (hIcon.IsEmpty())
        return FALSE;
    // With no size given, the handle's own extent is used; an empty extent or a negative width
    // fails.
    if (szIcon == CSize(0, 0))
        szIcon = hIcon.GetExtent();
    if (szIcon == CSize(0, 0) || szIcon.cx < 0)
        return FALSE;
    UINT nWidth = static_cast<UINT>(szIcon.cx);
    CXTPImageManagerIconSet* pIconSet = m_mapImages.Lookup(nIDCommand);
    if (pIconSet) {
        // On an existing set, the state's icon at that width is replaced. An unknown state changes
        // nothing but still returns TRUE.
        switch (nState) {
        case xtpImageNormal:
            pIconSet->SetIcon(hIcon, FALSE, nWidth);
            break;
        case xtpImageDisabled:
            pIconSet->SetDisabledIcon(hIcon, FALSE, nWidth);
            break;
        case xtpImageHot:
            pIconSet->SetHotIcon(hIcon, FALSE, nWidth);
            break;
        case xtpImageChecked:
            pIconSet->SetCheckedIcon(hIcon, FALSE, nWidth);
            break;
        default:
            break;
        }
        return TRUE;
    }
    // Only a normal icon can create a set, so other states need the normal icon first.
    if (nState != xtpImageNormal)
        return FALSE;
    pIconSet = new CXTPImageManagerIconSet(nIDCommand, this);
    pIconSet->SetIcon(hIcon, FALSE, nWidth);
    m_mapImages.SetAt(nIDCommand, pIconSet);
    return TRUE;
}

CXTPImageManagerIcon* CXTPImageManager::GetImage(UINT nCommand, int nWidth) const
{
    CXTPImageManagerIconSet* pIconSet = m_mapImages.Lookup(nCommand);
    // An unknown command gives nullptr.
    return pIconSet ? pIconSet->GetIcon(static_cast<UINT>(nWidth), TRUE) : nullptr;
}

void CXTPImageManager::RefreshAll()
{
    for (const auto& entry : m_mapImages.Entries())
        entry.second->RefreshAll();
}

void CXTPImageManager::RemoveAll()
{
    m_mapImages.RemoveAll();
}

void CXTPImageManager::DrawAlphaBitmap(CDC* pDC, CPoint pt, HBITMAP hBitmap, CSize szDest, CSize szSrc)
{
    CXTPImageManager* pManager = XTPImageManager();
    // The process manager's AlphaBlend is used even though this is called statically. Nothing is
    // drawn without it, a DC or a bitmap.
    if (!pDC || !hBitmap || !pManager->m_pfnAlphaBlend)
        return;
    // A zero source size means no stretching.
    if (szSrc == CSize(0, 0))
        szSrc = szDest;
    CXTBitmapDC bitmapDC(pDC, CBitmap::FromHandle(hBitmap));
    // AC_SRC_ALPHA with constant alpha 255 blends by each pixel's own alpha, which AlphaBlend
    // takes as premultiplied.
    BLENDFUNCTION bf{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    pManager->m_pfnAlphaBlend(pDC->GetSafeHdc(), pt.x, pt.y, szDest.cx, szDest.cy, bitmapDC.GetSafeHdc(), 0, 0,
                              szSrc.cx, szSrc.cy, bf);
}

// Stored icons -----------------------------------------------------------

BOOL CXTPImageManager::DoPropExchange(CXTPPropExchange* pPX)
{
    if (!pPX)
        return FALSE;
    std::unique_ptr<CXTPPropExchangeEnumerator> pEnumerator(pPX->GetEnumerator("IconSet"));
    BOOL bResult = TRUE;
    // The set being loaded; a failure drops it rather than keep it half made.
    UINT nLoading = 0;
    BOOL bLoadingSet = FALSE;
    try {
        if (pPX->IsStoring()) {
            std::vector<std::pair<UINT, CXTPImageManagerIconSet*>> sets = m_mapImages.Entries();
            POSITION pos = pEnumerator->GetPosition(static_cast<DWORD>(sets.size()));
            for (const auto& entry : sets) {
                if (!pos)
                    break;
                std::unique_ptr<CXTPPropExchange> pSection(pEnumerator->GetNext(pos));
                LONG nId = static_cast<long>(entry.first);
                PX_Long(pSection.get(), "Id", nId, 0);
                // The call comes before the && so every set is still written after one fails. The
                // result is FALSE if any failed.
                bResult = ExchangeIconSet(entry.first, pSection.get()) && bResult;
            }
        } else {
            // Loading replaces every set, and it stops at the first set that fails.
            RemoveAll();
            POSITION pos = pEnumerator->GetPosition(0);
            while (pos && bResult) {
                std::unique_ptr<CXTPPropExchange> pSection(pEnumerator->GetNext(pos));
                LONG nId = 0;
                PX_Long(pSection.get(), "Id", nId, 0);
                nLoading = static_cast<UINT>(nId);
                bLoadingSet = TRUE;
                bResult = ExchangeIconSet(nLoading, pSection.get());
                if (bResult)
                    bLoadingSet = FALSE;
            }
        }
    } catch (CException* e) {
        // A short or damaged stream ends the loading; the manager stays usable.
        e->Delete();
        bResult = FALSE;
    }
    // The flag is still set when the last set failed or threw partway. Example: if the third
    // section fails, the first two sets stay and the third is removed.
    if (bLoadingSet)
        m_mapImages.RemoveKey(nLoading);
    return bResult;
}

BOOL CXTPImageManager::ExchangeIconSet(UINT nCommand, CXTPPropExchange* pPX)
{
    CString strCheckSum("CXTPImageManagerIcons");
    // On storing, the marker is written; on loading, a section whose marker differs is rejected
    // before it touches any set.
    PX_String(pPX, "CheckSum", strCheckSum, "CXTPImageManagerIcons");
    if (pPX->IsLoading() && strCheckSum != "CXTPImageManagerIcons")
        return FALSE;

    if (pPX->IsStoring()) {
        CXTPImageManagerIconSet* pIconSet = m_mapImages.Lookup(nCommand);
        if (!pIconSet)
            return FALSE;
        std::vector<CXTPImageManagerIcon*> icons;
        // Only icons that do not report IsScaled are written.
        for (const auto& entry : pIconSet->GetIcons().Entries())
            if (!entry.second->IsScaled())
                icons.push_back(entry.second);
        std::unique_ptr<CXTPPropExchangeEnumerator> pEnumerator(pPX->GetEnumerator("Icon"));
        POSITION pos = pEnumerator->GetPosition(static_cast<DWORD>(icons.size()));
        BOOL bResult = TRUE;
        for (CXTPImageManagerIcon* pIcon : icons) {
            if (!pos)
                break;
            std::unique_ptr<CXTPPropExchange> pSection(pEnumerator->GetNext(pos));
            LONG nWidth = pIcon->GetWidth();
            PX_Long(pSection.get(), "Width", nWidth, 0);
            bResult = PX_Serialize(pSection.get(), "Data", pIcon) && bResult;
        }
        return bResult;
    }

    // A set is emptied, or created and put in the map, before its icons are read, so
    // DoPropExchange can remove it by ID if the reading fails.
    CXTPImageManagerIconSet* pIconSet = m_mapImages.Lookup(nCommand);
    if (pIconSet) {
        pIconSet->RemoveAll();
    } else {
        pIconSet = new CXTPImageManagerIconSet(nCommand, this);
        m_mapImages.SetAt(nCommand, pIconSet);
    }
    std::unique_ptr<CXTPPropExchangeEnumerator> pEnumerator(pPX->GetEnumerator("Icon"));
    POSITION pos = pEnumerator->GetPosition(0);
    while (pos) {
        std::unique_ptr<CXTPPropExchange> pSection(pEnumerator->GetNext(pos));
        LONG nWidth = 16;
        PX_Long(pSection.get(), "Width", nWidth, 16);
        // Widths outside 1..4096 reject the set. The width is also the icon's key within the set.
        if (nWidth <= 0 || nWidth > 4096)
            return FALSE;
        auto* pIcon = new CXTPImageManagerIcon(nCommand, static_cast<int>(nWidth), 15, pIconSet);
        if (!PX_Serialize(pSection.get(), "Data", pIcon)) {
            // An icon whose data fails is released here, because it was never put in the set.
            pIcon->InternalRelease();
            return FALSE;
        }
        pIconSet->GetIcons().SetAt(static_cast<UINT>(nWidth), pIcon);
    }
    return TRUE;
}

void CXTPImageManager::Serialize(CArchive& ar)
{
    CXTPPropExchangeArchive px(ar);
    // Whether the exchange succeeded is not passed back to the caller.
    DoPropExchange(&px);
}

CXTPImageManager* XTPImageManager()
{
    // A function-local static: one manager for the process, built on first call.
    static CXTPImageManager manager;
    return &manager;
}
