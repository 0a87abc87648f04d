// The stored properties of the bars, the controls and their collections:
// one description each, for the registry and the archive alike.
#include "platform/mfc/Archive.h"
#include "platform/mfc/Exception.h"
#include "toolkit/commandbars/bars/XTPCommandBar.h"
#include "toolkit/commandbars/state/XTPCommandBarList.h"
#include "toolkit/commandbars/bars/XTPCommandBars.h"
#include "toolkit/commandbars/controls/XTPControl.h"
#include "toolkit/commandbars/controls/XTPControlButton.h"
#include "toolkit/commandbars/controls/XTPControlPopup.h"
#include "toolkit/commandbars/controls/XTPControls.h"
#include "toolkit/commandbars/services/XTPImageManager.h"
#include "toolkit/commandbars/bars/XTPMenuBar.h"
#include "toolkit/commandbars/bars/XTPPopupBar.h"
#include "toolkit/commandbars/state/XTPPropExchange.h"
#include "toolkit/commandbars/bars/XTPToolBar.h"

#include <cstdio>
#include <memory>

namespace {

// A field of any integer type through a 32-bit value.
template <typename T>
void ExchangeLong(CXTPPropExchange* pPX, LPCTSTR lpszName, T& field, LONG nDefault)
{
    // The value goes through a LONG both ways: storing only reads the field, loading casts back to
    // T, so a wider T keeps only what a LONG holds.
    LONG nValue = static_cast<LONG>(field);
    PX_Long(pPX, lpszName, nValue, nDefault);
    if (pPX->IsLoading())
        field = static_cast<T>(nValue);
}

void ExchangeBool(CXTPPropExchange* pPX, LPCTSTR lpszName, BOOL& field, BOOL bDefault)
{
    PX_Bool(pPX, lpszName, field, bDefault);
}

// The document-template map as a count and its pairs.
void ExchangeTemplates(CXTPPropExchange* pPX, LPCTSTR lpszName, CXTPControlTemplateMap& map)
{
    // With default values allowed, an empty map writes nothing; without an archive the map is left
    // as it was.
    if (pPX->IsStoring() && pPX->IsAllowDefaultValues() && map.IsEmpty())
        return;
    CArchive* pAr = pPX->GetArchive(lpszName);
    if (!pAr)
        return;
    if (pAr->IsStoring()) {
        // The layout is a count, then each pair as a DWORD key and a LONG value.
        pAr->WriteCount(static_cast<DWORD_PTR>(map.GetCount()));
        for (POSITION pos = map.GetStartPosition(); pos;) {
            UINT nKey = 0;
            BOOL bValue = FALSE;
            map.GetNextAssoc(pos, nKey, bValue);
            *pAr << static_cast<DWORD>(nKey) << static_cast<LONG>(bValue);
        }
    } else {
        // Loading replaces the map; a stored count of 0 leaves it empty.
        map.RemoveAll();
        for (DWORD_PTR n = pAr->ReadCount(); n > 0; --n) {
            DWORD nKey = 0;
            LONG bValue = 0;
            *pAr >> nKey >> bValue;
            map.SetAt(nKey, bValue);
        }
    }
    // The archive is handed back under the same name it was taken with.
    pPX->ReleaseArchive(lpszName, pAr);
}

CXTPCommandBarsPropExchangeParam* Param(CXTPPropExchange* pPX)
{
    // m_dwData carries the list's parameters when the list drives the exchange; otherwise it is
    // taken as null, and callers fall back to their own state.
    return static_cast<CXTPCommandBarsPropExchangeParam*>(pPX->m_dwData);
}

} // namespace

void CXTPControl::DoPropExchange(CXTPPropExchange* pPX)
{
    // The order of these calls is the stored layout, so new fields go after the existing ones
    // behind a schema check, as Category (above 1), the template maps (above 3) and
    // CloseSubMenuOnClick (above 6) already do.
    ExchangeLong(pPX, "Type", m_controlType, 1);
    ExchangeLong(pPX, "Id", m_nId, -1);
    ExchangeLong(pPX, "IconId", m_nIconId, 0);
    ExchangeBool(pPX, "BeginGroup", m_bBeginGroup, FALSE);
    ExchangeLong(pPX, "Tag", m_nTag, 0);
    ExchangeLong(pPX, "Flags", m_dwFlags, 0);
    ExchangeLong(pPX, "HideFlags", m_dwHideFlags, 0);
    PX_String(pPX, "Caption", m_strCaption, "");
    PX_String(pPX, "ShortcutText", m_strShortcutText, "");
    PX_String(pPX, "TooltipText", m_strTooltipText, "");
    PX_String(pPX, "DescriptionText", m_strDescriptionText, "");
    PX_String(pPX, "Parameter", m_strParameter, "");
    ExchangeLong(pPX, "CustomIconId", m_nCustomIconId, 0);
    PX_String(pPX, "CustomCaption", m_strCustomCaption, "");
    if (pPX->GetSchema() > 1)
        PX_String(pPX, "Category", m_strCategory, "");
    // Icon data is exchanged only for a positive custom icon id, which must already be read at
    // this point.
    if (m_nCustomIconId > 0) {
        // The manager from the parameters comes first, since a control being loaded may not yet be
        // attached to one.
        CXTPCommandBars* pCommandBars = Param(pPX) ? Param(pPX)->pCommandBars : GetCommandBars();
        std::unique_ptr<CXTPPropExchange> pSection(pPX->GetSection("CustomIcon"));
        if (pCommandBars && pCommandBars->GetImageManager())
            pCommandBars->GetImageManager()->ExchangeIconSet(static_cast<UINT>(m_nCustomIconId), pSection.get());
    }
    if (pPX->GetSchema() > 3) {
        ExchangeTemplates(pPX, "DocTemplatesExcluded", m_mapDocTemplatesExcluded);
        ExchangeTemplates(pPX, "DocTemplatesAssigned", m_mapDocTemplatesAssigned);
        ExchangeBool(pPX, "DefaultItem", m_bDefaultItem, FALSE);
    }
    if (pPX->GetSchema() > 6)
        ExchangeBool(pPX, "CloseSubMenuOnClick", m_bCloseSubMenuOnClick, TRUE);
    if (pPX->GetSchema() >= 8)
        ExchangeLong(pPX, "CustomStyle", m_buttonCustomStyle, 0);
}

void CXTPControlButton::DoPropExchange(CXTPPropExchange* pPX)
{
    // The base fields come first, so a derived class's fields follow them in the stream.
    CXTPControl::DoPropExchange(pPX);
    ExchangeLong(pPX, "Style", m_buttonStyle, 0);
}

void CXTPControlPopup::DoPropExchange(CXTPPropExchange* pPX)
{
    CXTPControlButton::DoPropExchange(pPX);
    if (pPX->IsStoring()) {
        // Storing writes the linked bar's id, set by GenerateCommandBarList for popup bars; 0
        // means no bar.
        LONG nBarID = m_pCommandBar ? static_cast<LONG>(m_pCommandBar->GetBarID()) : 0;
        PX_Long(pPX, "CommandBarId", nBarID, 0);
    } else {
        LONG nBarID = 0;
        PX_Long(pPX, "CommandBarId", nBarID, 0);
        // Loading only records the id; RestoreCommandBarLinks makes the link once every bar
        // exists.
        m_nPendingBarID = static_cast<UINT>(nBarID);
    }
    if (pPX->GetSchema() > 4)
        ExchangeLong(pPX, "Style", m_buttonStyle, 0);
}

void CXTPControls::SetOriginalControls(CXTPControls* pControls)
{
    // The previous copy's reference is released and the new pointer's reference is taken over
    // without adding one, so a caller sharing a copy adds a reference first.
    if (m_pOriginalControls)
        m_pOriginalControls->InternalRelease();
    m_pOriginalControls = pControls;
}

void CXTPControls::DoPropExchange(CXTPPropExchange* pPX)
{
    std::unique_ptr<CXTPPropExchangeEnumerator> pEnumerator(pPX->GetEnumerator("Control"));
    if (pPX->IsStoring()) {
        // Only controls that are not temporary are counted, so the count matches the sections
        // written below.
        DWORD nCount = 0;
        for (CXTPControl* pControl : m_arrControls)
            if (!pControl->IsTemporary())
                ++nCount;
        POSITION pos = pEnumerator->GetPosition(nCount);
        for (CXTPControl* pControl : m_arrControls) {
            if (pControl->IsTemporary())
                continue;
            std::unique_ptr<CXTPPropExchange> pSection(pEnumerator->GetNext(pos));
            CObject* pObject = pControl;
            pSection->ExchangeObjectInstance(pObject, RUNTIME_CLASS(CXTPControl));
            pControl->DoPropExchange(pSection.get());
        }
    } else {
        // Loading replaces the collection's controls.
        RemoveAll();
        POSITION pos = pEnumerator->GetPosition();
        while (pos) {
            std::unique_ptr<CXTPPropExchange> pSection(pEnumerator->GetNext(pos));
            CObject* pObject = nullptr;
            // A class that cannot be made throws an archive exception instead of returning.
            if (!pSection->ExchangeObjectInstance(pObject, RUNTIME_CLASS(CXTPControl)))
                AfxThrowArchiveException(CArchiveException::badClass, nullptr);
            auto* pControl = static_cast<CXTPControl*>(pObject);
            // Owned by the collection from here, so a damaged rest frees it too.
            InsertAndIndex(pControl, -1);
            pControl->DoPropExchange(pSection.get());
        }
    }
    if (pPX->GetSchema() > 2) {
        // Only a store with a reference copy and at least one control writes TRUE; on loading
        // PX_Bool reads the stored flag into this value.
        BOOL bOriginal = m_pOriginalControls && pPX->IsStoring() && !m_arrControls.empty();
        PX_Bool(pPX, "OriginalControls", bOriginal, FALSE);
        if (bOriginal) {
            std::unique_ptr<CXTPPropExchange> pSection(pPX->GetSection("OriginalControls"));
            if (pPX->IsStoring()) {
                m_pOriginalControls->DoPropExchange(pSection.get());
            } else {
                // The new copy's creation reference is the one SetOriginalControls takes over.
                auto* pOriginal = new CXTPControls;
                pOriginal->SetCommandBars(m_pCommandBars);
                SetOriginalControls(pOriginal);
                pOriginal->DoPropExchange(pSection.get());
            }
        }
        BOOL bCustomized = FALSE;
        // This flag is stored only as FALSE; a stream with it set is read into a collection that
        // is then released, to step over its sections.
        PX_Bool(pPX, "CustomizedControls", bCustomized, FALSE);
        if (bCustomized && pPX->IsLoading()) {
            std::unique_ptr<CXTPPropExchange> pSection(pPX->GetSection("CustomizedControls"));
            auto* pDiscarded = new CXTPControls;
            // The guard releases the collection even when reading it throws.
            struct Release {
                CXTPControls* p;
                ~Release() { p->InternalRelease(); }
            } release{pDiscarded};
            pDiscarded->DoPropExchange(pSection.get());
        }
    }
}

void CXTPCommandBar::DoPropExchange(CXTPPropExchange* pPX)
{
    // These calls are the stored layout of a bar, which derived bars extend after it.
    ExchangeLong(pPX, "Type", m_barType, 1);
    ExchangeLong(pPX, "Position", m_barPosition, 0);
    ExchangeLong(pPX, "BarID", m_nBarID, 0);
    ExchangeLong(pPX, "Flags", m_dwFlags, 0);
    ExchangeLong(pPX, "Style", m_dwStyle, 0);
    PX_String(pPX, "Title", m_strTitle, "");
    ExchangeBool(pPX, "Customizable", m_bCustomizable, TRUE);
    ExchangeLong(pPX, "MRUWidth", m_nMRUWidth, 0);
    if (pPX->GetSchema() > 2)
        PX_Size(pPX, "IconSize", m_szIcons, CSize(0, 0));
    // The manager is set before the controls are exchanged so the controls and their icons can
    // reach it.
    if (pPX->IsLoading() && Param(pPX))
        SetCommandBars(Param(pPX)->pCommandBars);
    if (m_pControls && pPX->IsLoading())
        m_pControls->SetCommandBars(GetCommandBars());
    // The section is opened even for a bar without controls, keeping the stream's sections the
    // same.
    std::unique_ptr<CXTPPropExchange> pSection(pPX->GetSection("Controls"));
    if (m_pControls)
        m_pControls->DoPropExchange(pSection.get());
}

void CXTPToolBar::DoPropExchange(CXTPPropExchange* pPX)
{
    CXTPCommandBar::DoPropExchange(pPX);
    // Toolbar fields follow the base bar's, with later ones behind schema checks.
    ExchangeBool(pPX, "BuiltIn", m_bBuiltIn, TRUE);
    ExchangeBool(pPX, "TearOff", m_bTearOff, FALSE);
    if (pPX->GetSchema() > 6)
        ExchangeBool(pPX, "Closeable", m_bCloseable, TRUE);
    if (pPX->GetSchema() >= 8)
        ExchangeBool(pPX, "ContextMenuPresent", m_bContextMenuPresent, TRUE);
}

void CXTPMenuBar::DoPropExchange(CXTPPropExchange* pPX)
{
    CXTPToolBar::DoPropExchange(pPX);
    ExchangeLong(pPX, "ResourceId", m_nIDResource, 0);
    // The current resource is set from the loaded one only when none was set.
    if (pPX->IsLoading() && m_nIDResourceCurrent == 0)
        m_nIDResourceCurrent = m_nIDResource;
    // Menu sections are named by position: MDIMenu0, MDIMenu1 and so on.
    auto section = [&](DWORD n) {
        char szName[32];
        std::snprintf(szName, sizeof(szName), "MDIMenu%u", static_cast<unsigned>(n));
        return std::unique_ptr<CXTPPropExchange>(pPX->GetSection(szName));
    };
    if (pPX->IsStoring()) {
        // The cache is refreshed so the menus written are the current ones.
        RefreshMenuCache();
        pPX->WriteCount(static_cast<DWORD>(m_mapMenus.size()));
        DWORD n = 0;
        for (const auto& [nID, pControls] : m_mapMenus) {
            auto pSection = section(n++);
            LONG nMenuID = static_cast<LONG>(nID);
            PX_Long(pSection.get(), "Id", nMenuID, 0);
            pControls->DoPropExchange(pSection.get());
        }
        return;
    }
    // Streams of schema 4 or lower have no cached menus, so the cache is left as it was.
    if (pPX->GetSchema() <= 4)
        return;
    // Loading replaces the cache.
    RemoveCachedMenus();
    const DWORD nCount = pPX->ReadCount();
    for (DWORD n = 0; n < nCount; ++n) {
        auto pSection = section(n);
        LONG nMenuID = 0;
        PX_Long(pSection.get(), "Id", nMenuID, 0);
        // Every stored menu has a resource id: 0 is a damaged stream.
        if (nMenuID == 0)
            AfxThrowArchiveException(CArchiveException::badIndex, nullptr);
        // Each menu's collection gets the bar's manager before its controls are read.
        auto* pControls = new CXTPControls;
        pControls->SetCommandBars(GetCommandBars());
        // Cached from here, so a damaged rest frees it too.
        SetCachedMenu(static_cast<UINT>(nMenuID), pControls);
        pControls->DoPropExchange(pSection.get());
    }
}

void CXTPPopupBar::DoPropExchange(CXTPPropExchange* pPX)
{
    CXTPCommandBar::DoPropExchange(pPX);
    // The tear-off id and width go through LONG locals and are always assigned back; storing gives
    // them their own values again.
    LONG nTearOffID = static_cast<LONG>(m_nTearOffID), nTearOffWidth = m_nTearOffWidth;
    ExchangeBool(pPX, "TearOffPopup", m_bTearOffPopup, FALSE);
    PX_String(pPX, "TearOffCaption", m_strTearOffCaption, "");
    PX_Long(pPX, "TearOffId", nTearOffID, 0);
    PX_Long(pPX, "TearOffWidth", nTearOffWidth, 0);
    m_nTearOffID = static_cast<UINT>(nTearOffID);
    m_nTearOffWidth = static_cast<int>(nTearOffWidth);
    if (pPX->GetSchema() > 3) {
        // Streams of schema 3 or lower leave the borders and shadow untouched.
        PX_Rect(pPX, "Borders", m_rcBorders, CRect(2, 4, 2, 4));
        ExchangeBool(pPX, "ShowShadow", m_bShowShadow, TRUE);
    }
}
