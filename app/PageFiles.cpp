/*
 * Checks for, falls back from and writes the local HTML pages the browser panes show.
 * WriteClassPage puts a page in the class folder and returns its path; NavigateToPage turns a
 * missing or empty path into the program's empty page.
 */
#include "app/PageFiles.h"

#include "core/model/Account.h"
#include "core/model/SchoolClass.h"
#include "core/services/FolderUtil.h"
#include "platform/base/AtomicWrite.h"
#include "platform/mfc/HtmlView.h"
#include "platform/base/FileApi.h"

namespace tavrin::app {

bool PageFileExists(const CString& path)
{
    if (path.IsEmpty())
        return false;
    const DWORD attributes = ::GetFileAttributes(path);
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

CString EmptyPagePath() { return GetAppDir() + "\\styles\\common\\empty.htm"; }

void NavigateToPage(CHtmlView& view, CString path)
{
    // An empty path from a failed WriteClassPage also lands here, so the pane shows the empty page
    // rather than an older file.
    if (!PageFileExists(path))
        path = EmptyPagePath();
    if (PageFileExists(path))
        view.Navigate2(path, 0, nullptr, nullptr, nullptr, 0);
}

CString ClassFolderPath(CSchoolClass* pClass)
{
    CString folder;
    CAccount* account = pClass ? pClass->GetAccount() : nullptr;
    if (account)
        folder.Format("%s\\%s", account->GetDataFolder().GetString(), pClass->GetId().GetString());
    return folder;
}

CString WriteClassPage(CSchoolClass* pClass, const char* fileName, const CString& text)
{
    const CString folder = ClassFolderPath(pClass);
    if (folder.IsEmpty())
        return CString();
    // The folder is made before the write; the write's own result decides success.
    CreateDirectoryPath(folder);
    const CString path = folder + fileName;
    // Made again from the stores whenever it is shown: no wait for the disk.
    if (!tavrin::WriteFileAtomic(path, text.GetString(), static_cast<size_t>(text.GetLength()),
                                 tavrin::Durability::Unflushed))
        return CString();
    return path;
}

} // namespace tavrin::app
