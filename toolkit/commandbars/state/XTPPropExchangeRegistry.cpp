/*
 * Exchanges properties with one registry key under a parent key. OnBeforeExchange opens or creates
 * the key on first use, for reading or writing by direction. ExchangeProp then routes to StoreProp
 * or LoadProp: storing deletes values equal to their default, and loading falls back to the
 * default when the key, value or text can't be read. GetSection hands out child exchanges over
 * subkeys, which the caller deletes. EmptySection wipes the key tree and re-arms the lazy open.
 */
#include "toolkit/commandbars/state/XTPPropExchangeRegistry.h"

#include <cstdio>
#include <cstring>
#include <vector>

CXTPPropExchangeRegistry::CXTPPropExchangeRegistry(BOOL bLoading, HKEY hParentKey, LPCTSTR lpszSection)
    : m_hParentKey(hParentKey), m_strSectionName(lpszSection)
{
    // m_bLoading is not declared by this class, so it is inherited and can't go in the initializer
    // list.
    m_bLoading = bLoading;
}

CXTPPropExchangeRegistry::~CXTPPropExchangeRegistry()
{
    // Only the section key is closed here; the parent key belongs to whoever passed it in.
    if (m_hSectionKey)
        ::RegCloseKey(m_hSectionKey);
}

BOOL CXTPPropExchangeRegistry::OnBeforeExchange()
{
    if (!m_hParentKey)
        return FALSE;
    if (!m_bInitialized) {
        // Set before the attempt, so a failed create is not retried and every later exchange
        // returns FALSE until EmptySection clears the flag.
        m_bInitialized = TRUE;
        DWORD dwDisposition = 0;
        HKEY hKey = nullptr;
        // RegCreateKeyEx creates a missing key even when loading, leaving an empty key behind.
        if (::RegCreateKeyExA(m_hParentKey, m_strSectionName, 0, nullptr, REG_OPTION_NON_VOLATILE,
                              IsLoading() ? KEY_READ : KEY_WRITE, nullptr, &hKey, &dwDisposition) == ERROR_SUCCESS)
            m_hSectionKey = hKey;
    }
    return m_hSectionKey != nullptr;
}

BOOL CXTPPropExchangeRegistry::ExchangeProp(LPCTSTR pszPropName, VARTYPE vtProp, void* pvProp,
                                            const void* pvDefault)
{
    if (!pvProp)
        return FALSE;
    if (IsStoring())
        return StoreProp(pszPropName, vtProp, pvProp, pvDefault);
    // Without m_bUseDefaultOnLoad the default is withheld, so a missing value does not fall back
    // to it.
    return LoadProp(pszPropName, vtProp, pvProp, m_bUseDefaultOnLoad ? pvDefault : nullptr);
}

BOOL CXTPPropExchangeRegistry::StoreProp(LPCTSTR pszPropName, VARTYPE vtProp, const void* pvProp,
                                         const void* pvDefault)
{
    if (!OnBeforeExchange())
        return FALSE;
    // A value equal to its default is removed rather than written. In an emptied section there is
    // nothing to remove, so the delete is skipped; both paths report success.
    if (IsSamePropValue(vtProp, pvProp, pvDefault)) {
        if (m_hSectionKey && !m_bEmptySection)
            ::RegDeleteValueA(m_hSectionKey, pszPropName);
        return TRUE;
    }
    LONG lResult = ERROR_SUCCESS + 1;
    switch (vtProp) {
    case VT_I2:
    case VT_I4:
    case VT_BOOL:
    case VT_UI1:
        // The value is written with its own type size, so a two-byte VT_I2 goes in as a short
        // REG_DWORD. LoadProp's zeroed four-byte buffer reads it back.
        lResult = ::RegSetValueExA(m_hSectionKey, pszPropName, 0, REG_DWORD, static_cast<const BYTE*>(pvProp),
                                   GetSizeOfVarType(vtProp));
        break;
    case VT_R4:
    case VT_R8:
        lResult = ::RegSetValueExA(m_hSectionKey, pszPropName, 0, REG_BINARY, static_cast<const BYTE*>(pvProp),
                                   GetSizeOfVarType(vtProp));
        break;
    case VT_BSTR:
    case VT_LPSTR: {
        const CString& str = *static_cast<const CString*>(pvProp);
        // Stores the text with its terminating NUL, so length plus one bytes.
        lResult = ::RegSetValueExA(m_hSectionKey, pszPropName, 0, REG_SZ,
                                   reinterpret_cast<const BYTE*>(static_cast<LPCTSTR>(str)),
                                   static_cast<DWORD>(str.GetLength() + 1));
        break;
    }
    case VT_EX_RECT:
    case VT_EX_SIZE: {
        const auto* p = static_cast<const LONG*>(pvProp);
        char text[64];
        // A rect {1, 2, 3, 4} becomes "1, 2, 3, 4", which LoadProp parses with the same format.
        if (vtProp == VT_EX_RECT)
            std::snprintf(text, sizeof text, "%i, %i, %i, %i", p[0], p[1], p[2], p[3]);
        else
            std::snprintf(text, sizeof text, "%i, %i", p[0], p[1]);
        lResult = ::RegSetValueExA(m_hSectionKey, pszPropName, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                                   static_cast<DWORD>(std::strlen(text) + 1));
        break;
    }
    default:
        return FALSE;
    }
    return lResult == ERROR_SUCCESS;
}

BOOL CXTPPropExchangeRegistry::QueryText(LPCTSTR pszPropName, CString& strValue)
{
    DWORD dwType = 0, dwSize = 0;
    // The first query passes no buffer and only learns the stored size.
    if (::RegQueryValueExA(m_hSectionKey, pszPropName, nullptr, &dwType, nullptr, &dwSize) != ERROR_SUCCESS)
        return FALSE;
    // One byte more than stored, zeroed: a value stored without its NUL ends there.
    std::vector<BYTE> buffer(static_cast<size_t>(dwSize) + 1, 0);
    if (::RegQueryValueExA(m_hSectionKey, pszPropName, nullptr, &dwType, buffer.data(), &dwSize) != ERROR_SUCCESS)
        return FALSE;
    // The text stops at the first NUL, even if the stored bytes run on.
    strValue = reinterpret_cast<const char*>(buffer.data());
    return TRUE;
}

BOOL CXTPPropExchangeRegistry::LoadProp(LPCTSTR pszPropName, VARTYPE vtProp, void* pvProp, const void* pvDefault)
{
    // With no key, the default, if any, is copied so the caller still gets a value.
    if (!OnBeforeExchange())
        return CopyPropValue(vtProp, pvProp, pvDefault);
    switch (vtProp) {
    case VT_I2:
    case VT_I4:
    case VT_BOOL:
    case VT_UI1: {
        // Zeroed, so a shorter stored value leaves no stale bytes.
        BYTE buffer[4] = {};
        // A stored value longer than four bytes fails the query and takes the default.
        DWORD dwType = 0, dwSize = sizeof buffer;
        if (::RegQueryValueExA(m_hSectionKey, pszPropName, nullptr, &dwType, buffer, &dwSize) != ERROR_SUCCESS)
            return CopyPropValue(vtProp, pvProp, pvDefault);
        std::memcpy(pvProp, buffer, GetSizeOfVarType(vtProp));
        return TRUE;
    }
    case VT_R4:
    case VT_R8: {
        BYTE buffer[8] = {};
        // Only the type's size is allowed, so a larger stored value falls back to the default.
        DWORD dwType = 0, dwSize = GetSizeOfVarType(vtProp);
        if (::RegQueryValueExA(m_hSectionKey, pszPropName, nullptr, &dwType, buffer, &dwSize) != ERROR_SUCCESS)
            return CopyPropValue(vtProp, pvProp, pvDefault);
        std::memcpy(pvProp, buffer, GetSizeOfVarType(vtProp));
        return TRUE;
    }
    case VT_BSTR:
    case VT_LPSTR:
    case VT_EX_RECT:
    case VT_EX_SIZE: {
        CString strValue;
        if (!QueryText(pszPropName, strValue))
            return CopyPropValue(vtProp, pvProp, pvDefault);
        if (vtProp == VT_BSTR || vtProp == VT_LPSTR) {
            *static_cast<CString*>(pvProp) = strValue;
            return TRUE;
        }
        LONG v[4] = {};
        int nFields = vtProp == VT_EX_RECT ? 4 : 2;
        int nParsed = vtProp == VT_EX_RECT
                        ? std::sscanf(static_cast<LPCTSTR>(strValue), "%i, %i, %i, %i", &v[0], &v[1], &v[2], &v[3])
                        : std::sscanf(static_cast<LPCTSTR>(strValue), "%i, %i", &v[0], &v[1]);
        // Every field must parse: "10, 20" for a size gives 2 and is used, while "10" gives 1 and
        // takes the default.
        if (nParsed != nFields)
            return CopyPropValue(vtProp, pvProp, pvDefault);
        std::memcpy(pvProp, v, GetSizeOfVarType(vtProp));
        return TRUE;
    }
    default:
        return FALSE;
    }
}

BOOL CXTPPropExchangeRegistry::ExchangeBlob(LPCTSTR pszPropName, BYTE** ppData, DWORD* pnBytes)
{
    if (!ppData || !pnBytes || !OnBeforeExchange())
        return FALSE;
    if (IsStoring())
        return ::RegSetValueExA(m_hSectionKey, pszPropName, 0, REG_BINARY, *ppData, *pnBytes) == ERROR_SUCCESS;

    DWORD dwType = 0, dwSize = 0;
    if (::RegQueryValueExA(m_hSectionKey, pszPropName, nullptr, &dwType, nullptr, &dwSize) != ERROR_SUCCESS)
        return FALSE;
    // A buffer the caller supplies must hold the whole value. Its *pnBytes is left as given, and
    // only dwSize bytes are written into it.
    if (*ppData && *pnBytes < dwSize)
        return FALSE;
    // At least one byte, so data() points at real storage even for an empty value.
    std::vector<BYTE> buffer(dwSize ? dwSize : 1);
    DWORD dwRead = dwSize;
    // If the value changes size between the two queries, the read fails rather than copying a
    // mismatched length.
    if (::RegQueryValueExA(m_hSectionKey, pszPropName, nullptr, &dwType, buffer.data(), &dwRead) != ERROR_SUCCESS ||
        dwRead != dwSize)
        return FALSE;
    if (!*ppData) {
        *ppData = new BYTE[dwSize ? dwSize : 1];
        *pnBytes = dwSize;
    }
    std::memcpy(*ppData, buffer.data(), dwSize);
    return TRUE;
}

CXTPPropExchange* CXTPPropExchangeRegistry::GetSection(LPCTSTR pszSection)
{
    // Opens this key first because the child uses it as its parent. On failure the child gets a
    // null parent, and its exchanges all return FALSE.
    OnBeforeExchange();
    // The child borrows m_hSectionKey without owning it, so this object must outlive the child and
    // not be emptied while the child is in use.
    auto* pSection = new CXTPPropExchangeRegistry(IsLoading(), m_hSectionKey, pszSection);
    pSection->InheritFrom(this);
    return pSection;
}

void CXTPPropExchangeRegistry::EmptySection()
{
    if (m_hSectionKey) {
        ::RegCloseKey(m_hSectionKey);
        m_hSectionKey = nullptr;
    }
    if (m_hParentKey)
        ::SHDeleteKeyA(m_hParentKey, m_strSectionName);
    // m_bEmptySection stops StoreProp deleting default-valued entries from the new empty key.
    // Clearing m_bInitialized makes the next exchange recreate the key.
    m_bEmptySection = TRUE;
    m_bInitialized = FALSE;
}
