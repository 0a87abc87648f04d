/*
 * Folder walks on GBK paths with '\' separators, built on the platform's find and attribute calls
 * plus POSIX lstat and chmod. List fills a fresh vector of found entries for each walk, IsDots
 * skips "." and "..", and IsSymbolicLink uses lstat so that deletes and copies remove or refuse a
 * link instead of following it. The delete and copy walks clear read-only attributes before
 * removing or overwriting, record a failed entry in their BOOL result and go on with the rest.
 */
#include "core/services/FolderUtil.h"

#include "platform/base/FileApi.h"
#include "platform/base/FileFind.h"
#include "platform/base/Path.h"

#include <sys/stat.h>

#include <vector>

namespace {

bool IsDots(const CString& name)
{
    return name == "." || name == "..";
}

bool IsDirectory(const CString& path)
{
    // A missing path gives INVALID_FILE_ATTRIBUTES and counts as not a directory, as does a file.
    DWORD attributes = GetFileAttributesA(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The attribute calls follow symbolic links; the walks must not.
bool IsSymbolicLink(const CString& path)
{
    std::string native = tavrin::NativePath(path.View());
    struct stat st {};
    // A path that gives no native form counts as not a link.
    return !native.empty() && lstat(native.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// A backslash that ends the text, not the trail byte of a GBK character.
bool EndsWithBackslash(const CString& path)
{
    return !path.IsEmpty() && path.ReverseFind('\\') == path.GetLength() - 1;
}

bool List(const CString& pattern, std::vector<tavrin::FindEntry>& entries)
{
    // Emptied first, so a failed find leaves no entries from an earlier walk.
    entries.clear();
    return tavrin::FindEntries(pattern, entries);
}

} // namespace

CString GetAppDir()
{
    return tavrin::GetProgramFolder();
}

BOOL ListSubFolders(const CString& pattern, CStringArray& out)
{
    std::vector<tavrin::FindEntry> entries;
    // The find's result is ignored: a pattern that matches nothing adds nothing and still gives
    // TRUE.
    List(pattern, entries);
    for (const tavrin::FindEntry& entry : entries) {
        if ((entry.attributes & FILE_ATTRIBUTE_DIRECTORY) && !IsDots(entry.name))
            out.Add(entry.name);
    }
    return TRUE;
}

BOOL CreateDirectoryPath(const CString& path)
{
    CString folder(path);
    if (EndsWithBackslash(folder))
        folder = folder.Left(folder.GetLength() - 1);
    if (IsDirectory(folder))
        return TRUE;
    // Parents first: for "C:\a\b" the call recurses on "C:\a" before creating "b"; a part with no
    // backslash ends the recursion.
    int separator = folder.ReverseFind('\\');
    if (separator >= 0 && !CreateDirectoryPath(folder.Left(separator)))
        return FALSE;
    // A failed create still succeeds when the folder now exists, as when another thread made it
    // meanwhile.
    return CreateDirectoryA(folder, nullptr) || IsDirectory(folder);
}

BOOL ClearReadOnly(const CString& path)
{
    DWORD attributes = GetFileAttributesA(path);
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return FALSE;
    // Only the read-only bit changes; every other attribute is written back as read.
    return SetFileAttributesA(path, attributes & ~FILE_ATTRIBUTE_READONLY);
}

BOOL MakeOwnerOnly(const CString& path)
{
    const std::string native = tavrin::NativePath(path.View());
    struct stat st {};
    // A link is left alone: its target may be anyone's.
    if (native.empty() || lstat(native.c_str(), &st) != 0 || S_ISLNK(st.st_mode))
        return FALSE;
    // Example: a file at 0644 gives 0644 & 0600 = 0600, one at 0444 gives 0400; a device or pipe
    // keeps its own mode.
    const mode_t wanted = S_ISDIR(st.st_mode) ? 0700 : S_ISREG(st.st_mode) ? 0600 : (st.st_mode & 07777);
    // Only ever narrower: a read-only file stays read-only.
    const mode_t mode = (st.st_mode & 07777) & wanted;
    // Nothing to narrow, so chmod is not called.
    if ((st.st_mode & 07777) == mode)
        return TRUE;
    return chmod(native.c_str(), mode) == 0;
}

BOOL DeleteFolderTree(const CString& folder)
{
    // A link to a folder is deleted as an entry; its target is never listed.
    if (IsSymbolicLink(folder))
        return DeleteFileA(folder);
    std::vector<tavrin::FindEntry> entries;
    // A folder that cannot be listed is left untouched.
    if (!List(folder + "\\*.*", entries))
        return FALSE;
    // Entries of a folder can only be removed while the folder is writable.
    ClearReadOnly(folder);
    BOOL result = TRUE;
    for (const tavrin::FindEntry& entry : entries) {
        if (IsDots(entry.name))
            continue;
        CString path = folder + "\\" + entry.name;
        if (IsSymbolicLink(path)) {
            if (!DeleteFileA(path))
                result = FALSE;
            continue;
        }
        ClearReadOnly(path);
        BOOL deleted = (entry.attributes & FILE_ATTRIBUTE_DIRECTORY) ? DeleteFolderTree(path) : DeleteFileA(path);
        if (!deleted)
            result = FALSE;
    }
    ClearReadOnly(folder);
    // Fails while any entry stays, so a partly deleted tree always reports FALSE.
    if (!RemoveDirectoryA(folder))
        return FALSE;
    return result;
}

BOOL CopyFolderFiles(const CString& pattern, const CString& destination)
{
    if (!CreateDirectoryPath(destination))
        return FALSE;
    int separator = pattern.ReverseFind('\\');
    // Example: "C:\src\*.txt" gives "C:\src\", the folder each found name is joined to.
    CString sourceFolder = separator >= 0 ? pattern.Left(separator + 1) : CString();
    CString target(destination);
    if (!EndsWithBackslash(target))
        target += "\\";

    BOOL result = TRUE;
    std::vector<tavrin::FindEntry> entries;
    List(pattern, entries);
    for (const tavrin::FindEntry& entry : entries) {
        if (entry.attributes & FILE_ATTRIBUTE_DIRECTORY)
            continue;
        CString to = target + entry.name;
        // ClearReadOnly on a link would change its target's attributes, so a link is left as it
        // is.
        if (!IsSymbolicLink(to))
            ClearReadOnly(to);
        if (!CopyFileA(sourceFolder + entry.name, to, FALSE))
            result = FALSE;
    }
    return result;
}

BOOL CopyFolderTree(const CString& source, const CString& destination)
{
    BOOL result = TRUE;
    // A destination that cannot be made is recorded, but the walk still tries each entry.
    if (!CreateDirectoryA(destination, nullptr) && !IsDirectory(destination))
        result = FALSE;
    std::vector<tavrin::FindEntry> entries;
    if (!List(source + "\\*.*", entries))
        return FALSE;
    for (const tavrin::FindEntry& entry : entries) {
        if (IsDots(entry.name))
            continue;
        CString from = source + "\\" + entry.name;
        CString to = destination + "\\" + entry.name;
        if (!IsSymbolicLink(to))
            ClearReadOnly(to);
        BOOL copied;
        if (!(entry.attributes & FILE_ATTRIBUTE_DIRECTORY))
            copied = CopyFileA(from, to, FALSE);
        else if (IsSymbolicLink(from))
            copied = FALSE;  // a link may lead out of the tree or back into it
        else
            copied = CopyFolderTree(from, to);
        if (!copied)
            result = FALSE;
    }
    return result;
}
