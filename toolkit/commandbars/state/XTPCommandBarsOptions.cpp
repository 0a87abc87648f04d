/*
 * Reads and writes the command bars' option fields through a property exchange, which is either a
 * profile store or an archive. DoPropExchange goes through the options in a fixed order and uses a
 * stored schema number to decide which groups to include. It passes the two command maps to
 * ExchangeCommandMap and the icon flags to ExchangeIconOptions. ExchangeCommandMap writes a map
 * either as one blob of 32-bit words or, where blobs are not allowed, as a section of numbered
 * items. Serialize runs the full exchange over an archive.
 */
#include "toolkit/commandbars/state/XTPCommandBarsOptions.h"

#include "platform/mfc/Archive.h"
#include "toolkit/commandbars/bars/XTPCommandBars.h"
#include "toolkit/commandbars/state/XTPPropExchange.h"

#include <cstring>
#include <memory>
#include <vector>

#include "toolkit/commandbars/themes/XTPPaintManager.h"

CXTPCommandBarsOptions::CXTPCommandBarsOptions() = default;
CXTPCommandBarsOptions::~CXTPCommandBarsOptions() = default;

BOOL CXTPCommandBarsOptions::ExchangeCommandMap(CXTPPropExchange* pPX, LPCTSTR pszPropName, CXTPCommandMap& map)
{
    if (pPX->IsAllowBlobValues()) {
        if (pPX->IsStoring()) {
            // A registry store keeps no value for an empty map; an archive
            // always holds one.
            if (pPX->IsAllowDefaultValues() && map.IsEmpty())
                return TRUE;
            // Blob layout is the count followed by one ID/value pair per entry, each a DWORD. For
            // example, a map of 3 entries gives 7 words, which is 28 bytes.
            std::vector<DWORD> words;
            words.push_back(static_cast<DWORD>(map.GetCount()));
            for (POSITION pos = map.GetStartPosition(); pos;) {
                UINT nID = 0;
                BOOL bValue = FALSE;
                map.GetNextAssoc(pos, nID, bValue);
                words.push_back(nID);
                words.push_back(static_cast<DWORD>(bValue));
            }
            auto* pData = reinterpret_cast<BYTE*>(words.data());
            DWORD nBytes = static_cast<DWORD>(words.size() * sizeof(DWORD));
            return pPX->ExchangeBlob(pszPropName, &pData, &nBytes);
        }
        BYTE* pData = nullptr;
        DWORD nBytes = 0;
        BOOL bRead = pPX->ExchangeBlob(pszPropName, &pData, &nBytes);
        // The holder takes ownership of the buffer the exchange returned, so each return below
        // frees it.
        std::unique_ptr<BYTE[]> holder(pData);
        if (!bRead || !pData || nBytes < sizeof(DWORD))
            return FALSE;
        DWORD nCount = 0;
        std::memcpy(&nCount, pData, sizeof(DWORD));
        // The count must describe exactly the pairs that follow.
        if (uint64_t(nCount) * 2 * sizeof(DWORD) + sizeof(DWORD) != nBytes)
            return FALSE;
        // Pairs are added to whatever the map already holds, because this path does not clear the
        // map first.
        for (DWORD i = 0; i < nCount; ++i) {
            DWORD pair[2];
            // memcpy reads each pair without assuming the byte buffer is aligned for DWORD access.
            std::memcpy(pair, pData + sizeof(DWORD) + i * sizeof(pair), sizeof(pair));
            map.SetAt(pair[0], static_cast<BOOL>(pair[1]));
        }
        return TRUE;
    }

    // Without blobs the map becomes its own section, holding a count and entries Item0, Item1 and
    // so on.
    std::unique_ptr<CXTPPropExchange> pSection(pPX->GetSection(pszPropName));
    if (pSection->IsStoring()) {
        pSection->WriteCount(static_cast<DWORD>(map.GetCount()));
        int i = 0;
        // Only the IDs are written in this form, not the BOOL values.
        for (POSITION pos = map.GetStartPosition(); pos; ++i) {
            UINT nID = 0;
            BOOL bValue = FALSE;
            map.GetNextAssoc(pos, nID, bValue);
            CString strName;
            strName.Format("Item%i", i);
            LONG nItem = static_cast<LONG>(nID);
            pSection->ExchangeProp(strName, VT_I4, &nItem);
        }
        return TRUE;
    }
    // This path starts from an empty map, and every ID read back maps to TRUE.
    map.RemoveAll();
    DWORD nCount = pSection->ReadCount();
    for (DWORD i = 0; i < nCount; ++i) {
        CString strName;
        strName.Format("Item%i", static_cast<int>(i));
        LONG nItem = 0;
        // A count larger than the items stops at the first missing one.
        if (!pSection->ExchangeProp(strName, VT_I4, &nItem))
            break;
        map.SetAt(static_cast<UINT>(nItem), TRUE);
    }
    return TRUE;
}

void CXTPCommandBarsOptions::ExchangeIconOptions(CXTPPropExchange* pPX)
{
    // These are the values used when there is no paint manager or icon info, and they match the PX
    // defaults below.
    BOOL bIconsWithShadow = FALSE, bUseDisabledIcons = TRUE, bUseFadedIcons = TRUE;
    XTP_COMMANDBARS_ICONSINFO* pInfo = nullptr;
    if (m_pCommandBars && m_pCommandBars->GetPaintManager())
        pInfo = m_pCommandBars->GetPaintManager()->GetIconsInfo();
    if (pInfo) {
        bIconsWithShadow = pInfo->bIconsWithShadow;
        bUseDisabledIcons = pInfo->bUseDisabledIcons;
        bUseFadedIcons = pInfo->bUseFadedIcons;
    }
    PX_Bool(pPX, "IconsWithShadow", bIconsWithShadow, FALSE);
    PX_Bool(pPX, "UseDisabledIcons", bUseDisabledIcons, TRUE);
    PX_Bool(pPX, "UseFadedIcons", bUseFadedIcons, TRUE);
    // Loaded values reach the paint manager only when its icon info exists; storing only writes
    // the current values.
    if (pInfo && pPX->IsLoading()) {
        pInfo->bIconsWithShadow = bIconsWithShadow;
        pInfo->bUseDisabledIcons = bUseDisabledIcons;
        pInfo->bUseFadedIcons = bUseFadedIcons;
    }
}

void CXTPCommandBarsOptions::DoPropExchange(CXTPPropExchange* pPX, BOOL bUserOptionsOnly)
{
    // A value missing from the store leaves the option as it is.
    pPX->UseDefaultOnLoad(FALSE);
    // Stored as 8. On load, a missing Schema entry leaves 8, so a store without it is read with
    // every group.
    LONG nSchema = 8;
    PX_Long(pPX, "Schema", nSchema, 8);

    PX_Bool(pPX, "AlwaysShowFullMenus", bAlwaysShowFullMenus, TRUE);
    PX_Bool(pPX, "ShowFullAfterDelay", bShowFullAfterDelay, TRUE);
    PX_Bool(pPX, "ToolBarScreenTips", bToolBarScreenTips, TRUE);
    PX_Bool(pPX, "ToolBarAccelTips", bToolBarAccelTips, FALSE);
    PX_Bool(pPX, "LargeIcons", bLargeIcons, FALSE);
    // A store with schema 7 or below skips the used-command map; the animation is still exchanged
    // for the user form.
    if (nSchema > 7)
        ExchangeCommandMap(pPX, "UsedCommands", m_mapUsedCommands);
    if (nSchema > 7 || bUserOptionsOnly)
        PX_Int(pPX, "Animation", animationType, 0);
    // The user form ends here, so bar syncing, icon sizes, hidden commands and icon flags are left
    // untouched.
    if (bUserOptionsOnly)
        return;

    PX_Bool(pPX, "SyncFloatingBars", bSyncFloatingBars, TRUE);
    PX_Bool(pPX, "ShowExpandButtonAlways", bShowExpandButtonAlways, TRUE);
    PX_Size(pPX, "IconsSize", szIcons, CSize(0, 0));
    PX_Size(pPX, "LargeIconsSize", szLargeIcons, CSize(0, 0));
    ExchangeCommandMap(pPX, "HiddenCommands", m_mapHiddenCommands);
    ExchangeIconOptions(pPX);

    if (nSchema > 7) {
        PX_Bool(pPX, "SyncFloatingBars", bSyncFloatingBars, TRUE);
        PX_Bool(pPX, "ShowExpandButtonAlways", bShowExpandButtonAlways, TRUE);
        PX_Bool(pPX, "DblClickFloat", bDblClickFloat, FALSE);
        PX_Bool(pPX, "ShowTextBelowIcons", bShowTextBelowIcons, FALSE);
        PX_Bool(pPX, "AltDragCustomization", bAltDragCustomization, TRUE);
        PX_Bool(pPX, "AutoHideUnusedPopups", bAutoHideUnusedPopups, TRUE);
        PX_Size(pPX, "PopupIconsSize", szPopupIcons, CSize(16, 16));
    }
}

void CXTPCommandBarsOptions::Serialize(CArchive& ar)
{
    // The archive exchange carries the full option set, including both command maps.
    CXTPPropExchangeArchive px(ar);
    DoPropExchange(&px, FALSE);
}
