/*
 * Keeps, for one command ID, a map from width to icon objects, each carrying normal, disabled, hot
 * and checked images. The four setters go through SetImage, which creates the width's icon on
 * demand via CreateIcon. GetIcon returns the exact width or, when scaling is allowed, the nearest
 * width. For a non-alpha icon it also stores a scaled copy under the asked width. RefreshAll drops
 * those copies. The map owns every icon; RemoveAll, called by the destructor, releases them.
 */
#include "toolkit/commandbars/services/XTPImageManagerIconSet.h"

#include "platform/base/MulDiv.h"

#include <cstdlib>

CXTPImageManagerIconSet::CXTPImageManagerIconSet(UINT nID, CXTPImageManager* pImageManager)
    : m_nID(nID), m_pImageManager(pImageManager)
{
}

CXTPImageManagerIconSet::~CXTPImageManagerIconSet()
{
    RemoveAll();
}

CXTPImageManagerIcon* CXTPImageManagerIconSet::CreateIcon(UINT nWidth)
{
    CXTPImageManagerIcon* pIcon = m_mapIcons.Lookup(nWidth);
    if (!pIcon) {
        // A new icon takes the width as its width and 15 as its height; it is stored so later
        // calls find it.
        pIcon = new CXTPImageManagerIcon(m_nID, static_cast<int>(nWidth), 15, this);
        m_mapIcons.SetAt(nWidth, pIcon);
    }
    return pIcon;
}

void CXTPImageManagerIconSet::SetImage(const CXTPImageManagerIconHandle& hIcon, BOOL bOwned, UINT nWidth, int nState)
{
    CXTPImageManagerIcon* pIcon = CreateIcon(nWidth);
    switch (nState) {
    case xtpImageNormal:
        pIcon->SetIcon(hIcon);
        break;
    case xtpImageDisabled:
        pIcon->SetDisabledIcon(hIcon);
        break;
    case xtpImageHot:
        pIcon->SetHotIcon(hIcon);
        break;
    // Any state other than normal, disabled and hot goes to the checked image.
    default:
        pIcon->SetCheckedIcon(hIcon);
        break;
    }
    // The caller's handles are destroyed only after the icon's setter has run, so the setter sees
    // them live.
    if (bOwned) {
        if (hIcon.GetIcon())
            ::DestroyIcon(hIcon.GetIcon());
        if (hIcon.GetBitmap())
            ::DeleteObject(hIcon.GetBitmap());
    }
}

void CXTPImageManagerIconSet::SetIcon(const CXTPImageManagerIconHandle& hIcon, BOOL bOwned, UINT nWidth)
{
    SetImage(hIcon, bOwned, nWidth, xtpImageNormal);
}

void CXTPImageManagerIconSet::SetDisabledIcon(const CXTPImageManagerIconHandle& hIcon, BOOL bOwned, UINT nWidth)
{
    SetImage(hIcon, bOwned, nWidth, xtpImageDisabled);
}

void CXTPImageManagerIconSet::SetHotIcon(const CXTPImageManagerIconHandle& hIcon, BOOL bOwned, UINT nWidth)
{
    SetImage(hIcon, bOwned, nWidth, xtpImageHot);
}

void CXTPImageManagerIconSet::SetCheckedIcon(const CXTPImageManagerIconHandle& hIcon, BOOL bOwned, UINT nWidth)
{
    SetImage(hIcon, bOwned, nWidth, xtpImageChecked);
}

CXTPImageManagerIcon* CXTPImageManagerIconSet::GetIcon(UINT nWidth, BOOL bScaled)
{
    if (CXTPImageManagerIcon* pIcon = m_mapIcons.Lookup(nWidth))
        return pIcon;
    if (!bScaled)
        return nullptr;

    CXTPImageManagerIcon* pBest = nullptr;
    int nBestDistance = 0;
    for (const auto& entry : m_mapIcons.Entries()) {
        // Ties keep the first entry in walking order. For example, with widths 16 and 24 and a
        // request for 20, both are 4 away. Both lie in bucket (16>>4)%17 = (24>>4)%17 = 1, so the
        // one inserted later wins.
        int nDistance = std::abs(static_cast<int>(entry.first) - static_cast<int>(nWidth));
        if (!pBest || nDistance < nBestDistance) {
            pBest = entry.second;
            nBestDistance = nDistance;
        }
    }
    // Alpha icons, a zero width request, or a nearest icon without a positive width are returned
    // unscaled.
    if (!pBest || pBest->IsAlpha() || nWidth == 0 || pBest->GetWidth() <= 0)
        return pBest;

    // Making a copy deletes no other icon, so a copy may come from an earlier
    // copy; copies go when a real image of the set changes.
    int nWidthNew = static_cast<int>(nWidth);
    // The height stays in proportion: a 16x15 best icon asked at 32 gives 15*32/16 = 30.
    int nHeightNew = ::MulDiv(pBest->GetHeight(), nWidthNew, pBest->GetWidth());
    auto scale = [&](const CXTPImageManagerIconHandle& hSource) -> HICON {
        return hSource.GetIcon() ? CXTPImageManagerIcon::ScaleIcon(hSource.GetIcon(), pBest->GetWidth(),
                                                                   pBest->GetHeight(), nWidthNew)
                                 : nullptr;
    };
    HICON hNormal = scale(pBest->m_hIcon);
    // Without a scaled normal image no copy is made, and the nearest icon is returned instead.
    if (!hNormal)
        return pBest;
    HICON hDisabled = scale(pBest->m_hDisabled);
    HICON hHot = scale(pBest->m_hHot);
    HICON hChecked = scale(pBest->m_hChecked);

    // The copy is stored under the asked width, so the next exact lookup finds it. m_bScaled marks
    // it for removal by RefreshAll.
    auto* pCopy = new CXTPImageManagerIcon(m_nID, nWidthNew, nHeightNew, this);
    pCopy->m_hIcon.Attach(hNormal);
    if (hDisabled)
        pCopy->m_hDisabled.Attach(hDisabled);
    if (hHot)
        pCopy->m_hHot.Attach(hHot);
    if (hChecked)
        pCopy->m_hChecked.Attach(hChecked);
    pCopy->m_bScaled = TRUE;
    m_mapIcons.SetAt(nWidth, pCopy);
    return pCopy;
}

void CXTPImageManagerIconSet::RefreshAll()
{
    // Scaled keys are collected during the walk and removed afterwards. Real icons only lose their
    // generated images.
    std::vector<UINT> scaled;
    for (const auto& entry : m_mapIcons.Entries()) {
        if (entry.second->IsScaled())
            scaled.push_back(entry.first);
        else
            entry.second->ClearGeneratedIcons();
    }
    for (UINT nWidth : scaled)
        m_mapIcons.RemoveKey(nWidth);
}

void CXTPImageManagerIconSet::RemoveAll()
{
    m_mapIcons.RemoveAll();
}
