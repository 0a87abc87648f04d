/*
 * Reads and writes string settings either in the profile file that the toolkit's global data names
 * or in the registry under m_hRoot. Every call checks the file name first, so while the name is
 * non-empty the registry is not used at all. On the registry path, GetAppRegistryKey builds
 * root\Software\key\profile and creates each missing level, and GetSectionKey opens or creates one
 * section below that key. Each function closes the handles it used on the way, and a handle it
 * returns has to be closed by the caller.
 */
#include "toolkit/controls/common/XTProfileManager.h"

#include "toolkit/controls/common/XTGlobalData.h"
#include "platform/mfc/WinApp.h"
#include "platform/win/ProfileFile.h"

#include <cstring>
#include <vector>

namespace {

const CString& ProfileFile()
{
    // The global data must hold a valid file-name pointer whenever a setting is read or written;
    // an empty name selects the registry.
    return *XTGetGlobalData()->m_pstrProfileFile;
}

} // namespace

CXTProfileManager::CXTProfileManager(HKEY hRoot) : m_hRoot(hRoot) {}

HKEY CXTProfileManager::GetAppRegistryKey()
{
    // The names are taken from the application only while one of them is missing; after that the
    // stored pointers into the application's strings are used again.
    if (!m_pszRegistryKey || !m_pszProfileName) {
        if (CWinApp* app = AfxGetApp()) {
            m_pszRegistryKey = app->m_pszRegistryKey;
            m_pszProfileName = app->m_pszProfileName;
        }
    }
    // With no application, or one without a registry key or profile name, callers get null and
    // report FALSE or hand back the default.
    if (!m_pszRegistryKey || !m_pszProfileName)
        return nullptr;

    // "Software" is made when missing: a fresh user's registry is empty.
    HKEY software = nullptr, company = nullptr, app = nullptr;
    DWORD disposition = 0;
    // Each level is created when it is missing and opened for both reading and writing;
    // disposition is filled in but never looked at.
    if (RegCreateKeyExA(m_hRoot, "Software", 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_READ | KEY_WRITE, nullptr,
                        &software, &disposition) == ERROR_SUCCESS) {
        if (RegCreateKeyExA(software, m_pszRegistryKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_READ | KEY_WRITE,
                            nullptr, &company, &disposition) == ERROR_SUCCESS) {
            // On failure app is set back to null, so nothing depends on what RegCreateKeyExA
            // leaves in it.
            if (RegCreateKeyExA(company, m_pszProfileName, 0, nullptr, REG_OPTION_NON_VOLATILE,
                                KEY_READ | KEY_WRITE, nullptr, &app, &disposition) != ERROR_SUCCESS)
                app = nullptr;
            // The intermediate handles are closed whether or not the next level opened; only the
            // innermost handle leaves this function open.
            RegCloseKey(company);
        }
        RegCloseKey(software);
    }
    return app;
}

HKEY CXTProfileManager::GetSectionKey(LPCTSTR lpszSection)
{
    HKEY app = GetAppRegistryKey();
    if (!app)
        return nullptr;
    HKEY section = nullptr;
    DWORD disposition = 0;
    // A read also creates the section, so asking for a missing section leaves an empty key behind.
    if (RegCreateKeyExA(app, lpszSection, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_READ | KEY_WRITE, nullptr, &section,
                        &disposition) != ERROR_SUCCESS)
        section = nullptr;
    // Closing the parent handle does not affect the section handle that was opened through it.
    RegCloseKey(app);
    return section;
}

BOOL CXTProfileManager::WriteProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszValue)
{
    const CString& file = ProfileFile();
    // Null entries and values are passed to the profile-file call unchanged.
    if (!file.IsEmpty())
        return WritePrivateProfileStringA(lpszSection, lpszEntry, lpszValue, file);

    LONG result = ERROR_INVALID_PARAMETER;
    // Removing a section goes through the application key directly, so a section is not created
    // just to delete it; RegDeleteKeyA fails when the section has subkeys.
    if (!lpszEntry) {
        HKEY app = GetAppRegistryKey();
        if (!app)
            return FALSE;
        result = RegDeleteKeyA(app, lpszSection);
        RegCloseKey(app);
    } else {
        HKEY section = GetSectionKey(lpszSection);
        if (!section)
            return FALSE;
        if (!lpszValue)
            result = RegDeleteValueA(section, lpszEntry);
        else
            result = RegSetValueExA(section, lpszEntry, 0, REG_SZ, reinterpret_cast<const BYTE*>(lpszValue),
                                    static_cast<DWORD>(std::strlen(lpszValue) + 1));
        RegCloseKey(section);
    }
    return result == ERROR_SUCCESS;
}

CString CXTProfileManager::GetProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszDefault)
{
    const CString& file = ProfileFile();
    if (!file.IsEmpty()) {
        // File values longer than 4095 characters are cut off.
        std::vector<char> buffer(4096);
        GetPrivateProfileStringA(lpszSection, lpszEntry, lpszDefault ? lpszDefault : "", buffer.data(),
                                 static_cast<DWORD>(buffer.size()), file);
        // The last byte is forced to NUL, so the buffer is always terminated whatever the call
        // wrote.
        buffer.back() = 0;
        return CString(buffer.data());
    }

    HKEY section = GetSectionKey(lpszSection);
    if (!section)
        return CString(lpszDefault);
    CString value(lpszDefault);
    // The value is read whatever its type, but never past the bytes stored
    // and never without an end: a binary value or a text stored without its
    // NUL stays inside its data. A value that grows between the two calls
    // is asked for again.
    for (int attempt = 0; attempt < 3; ++attempt) {
        DWORD type = 0, size = 0;
        // A missing entry ends the loop at once and keeps the default.
        if (RegQueryValueExA(section, lpszEntry, nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
            break;
        // The extra zeroed byte means a NUL always follows the data, even when the stored data has
        // none of its own.
        std::vector<char> data(size + 1, 0);
        LONG result = RegQueryValueExA(section, lpszEntry, nullptr, &type, reinterpret_cast<LPBYTE>(data.data()), &size);
        // After three attempts that all see the value grow, the default is kept.
        if (result == ERROR_MORE_DATA)
            continue;
        if (result == ERROR_SUCCESS)
            value = CString(data.data(), static_cast<int>(strnlen(data.data(), size)));
        break;
    }
    RegCloseKey(section);
    return value;
}
