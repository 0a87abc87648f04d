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
    m_folderCount = static_cast<int>(names.GetSize());
    m_loadFailures.RemoveAll();
    // Folders and files made by older builds were readable by everyone.
    if (names.GetSize())
        MakeOwnerOnly(folder.Left(folder.GetLength() - 1));
    for (INT_PTR i = 0; i < names.GetSize(); ++i) {
        MakeOwnerOnly(folder + names[i]);
        MakeOwnerOnly(folder + names[i] + "\\tavrin.xml");
        LoadAccountFolder(folder + names[i]);
    }
}

void CAccountList::LoadAccountFolder(const CString& folder)
{
    CString path = folder + "\\tavrin.xml";
    const int slash = folder.ReverseFind('\\');
    const CString name = slash >= 0 ? folder.Mid(slash + 1) : folder;
    // Told to the user, and on the error output with the folder's path.
    auto fail = [&](const CString& why) {
        m_loadFailures.Add("帐号" + name + ": " + tavrin::ShownPath(path) + why);
        ReportSkippedFolder(folder, "tavrin.xml cannot be used");
    };
    DWORD attributes = GetFileAttributesA(path);
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = GetLastError();
        if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND)
            fail("无法读取.");
        else
            ReportSkippedFolder(folder, "no tavrin.xml");
        return;
    }
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
        fail("不是文件.");
        return;
    }
    CString provider, userName;
    {
        CXmlFile file;
        CXmlCursor cursor(file);
        if (!cursor.Load(path, FALSE)) {
            if (file.IsFileKept())
                fail("无法读取.");
            else
                ReportSkippedFolder(folder, "tavrin.xml cannot be read");
            return;
        }
        // Half an account would be written back at exit with the rest lost.
        if (file.IsDamaged()) {
            fail("已损坏, 原文件另存为" + tavrin::ShownPath(path) + ".damaged.");
            return;
        }
        if (file.IsFileKept()) {
            fail("无法读取.");
            return;
        }
        file.ResetPos(cursor.GetId());
        if (!cursor.FindChildElem("account") || !cursor.FindChildElem("global")) {
            fail("不是帐号文件.");
            return;
        }
        provider = cursor.GetChildData("provider");
        if (!cursor.FindChildElem("user_name")) {
            fail("不是帐号文件.");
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
