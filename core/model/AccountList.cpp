#include "core/model/AccountList.h"

#include "core/model/Account.h"
#include "core/model/AccountFactory.h"
#include "core/services/FolderUtil.h"
#include "core/services/ThreadPool.h"
#include "core/services/XmlCursor.h"
#include "platform/base/FileApi.h"
#include "platform/base/Path.h"
#include "platform/win/WinMessage.h"

#include <cstdio>

namespace {

DWORD ServingWait(HANDLE handle, DWORD milliseconds)
{
    return tavrin::WaitServingSends(handle, milliseconds);
}

// A folder under accounts that gives no account is left as it is, but said:
// its data is the user's.
void ReportSkippedFolder(const CString& folder, const char* why)
{
    std::fprintf(stderr, "tavrin: account folder %s skipped: %s\n", tavrin::NativePath(folder.View()).c_str(), why);
}

} // namespace

CAccountList::CAccountList()
{
    tavrin::SetThreadPoolWait(&ServingWait);
}

CAccountList::~CAccountList()
{
    // All accounts stop at once; each is then waited for before it is saved,
    // so no operation changes an account while its file is written.
    for (INT_PTR i = 0; i < m_accounts.GetSize(); ++i)
        m_accounts[i]->BeginClose();
    for (INT_PTR i = 0; i < m_accounts.GetSize(); ++i) {
        CAccount* account = m_accounts[i];
        account->Close();
        account->SaveAccountFile();
        // The stores end while the provider's settings still answer, so
        // each keeps the count its next start would take.
        account->DeleteAllClasses();
        delete account;
    }
    m_accounts.RemoveAll();
}

CAccount* CAccountList::GetAt(int index) const
{
    if (index < 0 || index >= m_accounts.GetSize())
        return nullptr;
    return m_accounts[index];
}

BOOL CAccountList::Add(CAccount* account)
{
    if (!account || Find(account->GetUserName(), account->GetProvider()))
        return FALSE;
    m_accounts.Add(account);
    return TRUE;
}

BOOL CAccountList::Find(const CString& userName, const CString& provider) const
{
    for (INT_PTR i = 0; i < m_accounts.GetSize(); ++i) {
        if (m_accounts[i]->GetUserName() == userName && m_accounts[i]->GetProvider() == provider)
            return TRUE;
    }
    return FALSE;
}

void CAccountList::Remove(CAccount* account)
{
    for (INT_PTR i = 0; i < m_accounts.GetSize(); ++i) {
        if (m_accounts[i] == account) {
            m_accounts.RemoveAt(i);
            account->Close();
            delete account;
            return;
        }
    }
}

BOOL CAccountList::IsAnyBusy() const
{
    for (INT_PTR i = 0; i < m_accounts.GetSize(); ++i) {
        if (m_accounts[i]->IsBusy())
            return TRUE;
    }
    return FALSE;
}

void CAccountList::LoadAll()
{
    CString folder = GetAppDir() + "\\accounts\\";
    CStringArray names;
    ListSubFolders(folder + "*.*", names);  // sorted by name
    for (INT_PTR i = 0; i < names.GetSize(); ++i)
        LoadAccountFolder(folder + names[i]);
}

void CAccountList::LoadAccountFolder(const CString& folder)
{
    CString path = folder + "\\tavrin.xml";
    DWORD attributes = GetFileAttributesA(path);
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        ReportSkippedFolder(folder, "no tavrin.xml");
        return;
    }
    CString provider, userName;
    {
        CXmlFile file;
        CXmlCursor cursor(file);
        if (!cursor.Load(path, FALSE)) {
            ReportSkippedFolder(folder, "tavrin.xml cannot be read");
            return;
        }
        file.ResetPos(cursor.GetId());
        bool found = cursor.FindChildElem("account") && cursor.FindChildElem("global");
        if (found)
            provider = cursor.GetChildData("provider");
        if (!found || !cursor.FindChildElem("user_name")) {
            ReportSkippedFolder(folder, "tavrin.xml holds no account");
            return;
        }
        userName = cursor.GetData();
    }
    if (Find(userName, provider))
        return;
    CAccount* account = CreateAccount(provider);
    if (!account) {
        ReportSkippedFolder(folder, "unknown provider");
        return;
    }
    if (!account->Load(folder) || !Add(account)) {
        account->Close();
        delete account;
    }
}
