#include "core/model/ClassStore.h"

#include "core/model/Account.h"
#include "core/model/MessageStore.h"
#include "core/model/ModelEvents.h"
#include "core/model/SchoolClass.h"
#include "core/services/Config.h"
#include "core/services/DamageNotices.h"
#include "core/services/HttpClient.h"
#include "core/services/NumericId.h"
#include "core/services/XmlText.h"
#include "platform/base/AtomicWrite.h"
#include "platform/base/CodePage.h"
#include "platform/base/FileApi.h"
#include "platform/base/Path.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include <sys/stat.h>

int CompareStoreText(const CString& a, const CString& b)
{
    return a.Compare(b);
}

long long StoreTextNumber(const CString& text)
{
    errno = 0;
    long long value = strtoll(text, nullptr, 10);
    return errno == ERANGE ? 0 : value;
}

namespace {

// The log feature of a store kind, by its root element.
const char* FeatureName(const CString& rootName)
{
    static const struct {
        const char* root;
        const char* feature;
    } kFeatures[] = {{"contact", "通讯录"}, {"message", "留言"}, {"picture", "照片"}, {"private", "悄悄话"}};
    for (const auto& row : kFeatures) {
        if (rootName == row.root)
            return row.feature;
    }
    return "班级";
}

// The command that reads a store kind's items from the site again.
const char* RereadCommand(const CString& rootName)
{
    static const struct {
        const char* root;
        const char* command;
    } kCommands[] = {{"contact", "班级 > 读取 > 通讯录 > 所有资料"},
                     {"message", "班级 > 读取 > 留言 > 所有留言"},
                     {"picture", "班级 > 读取 > 照片 > 全部索引"},
                     {"private", "班级 > 读取 > 在线信息 > 所有信息"}};
    for (const auto& row : kCommands) {
        if (rootName == row.root)
            return row.command;
    }
    return "班级 > 读取 > 全部";
}

// What identifies one version of a store file: a save replaces the file
// (new inode and change time), so any write shows here. Empty without a file.
std::string FileStamp(const CString& path)
{
    std::string native = tavrin::NativePath(path.View());
    struct stat st;
    if (native.empty() || stat(native.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::string();
    char text[160];
    snprintf(text, sizeof text, "%lld %lld %ld %lld %ld %llu %llu", static_cast<long long>(st.st_size),
             static_cast<long long>(st.st_mtim.tv_sec), st.st_mtim.tv_nsec, static_cast<long long>(st.st_ctim.tv_sec),
             st.st_ctim.tv_nsec, static_cast<unsigned long long>(st.st_ino), static_cast<unsigned long long>(st.st_dev));
    return text;
}

// The kept unread count: a header naming the file version and the load key
// it was counted for, the count, and an end line (a torn file never matches).
std::string UnreadHeader(const std::string& stamp, const CString& key)
{
    return "unread 1\n" + stamp + "\n" + std::string(key.View()) + "\n";
}

CString UnreadPath(const CString& xmlPath)
{
    return xmlPath + ".unread";
}

int ReadKeptUnread(const CString& xmlPath, const CString& key)
{
    const std::string stamp = FileStamp(xmlPath);
    std::string text;
    if (stamp.empty() || !tavrin::ReadWholeFile(UnreadPath(xmlPath), text))
        return -1;
    const std::string header = UnreadHeader(stamp, key);
    if (text.compare(0, header.size(), header) != 0)
        return -1;
    const std::string rest = text.substr(header.size());
    char* end = nullptr;
    errno = 0;
    long count = strtol(rest.c_str(), &end, 10);
    if (end == rest.c_str() || errno || count < 0 || count > 0x7FFFFFFF || std::string(end) != "\nend\n")
        return -1;
    return static_cast<int>(count);
}

// Renamed into place but not flushed to disk: after a crash a lost or torn
// count never matches, and the store is read again.
void WriteKeptUnread(const CString& xmlPath, const std::string& stamp, const CString& key, int count)
{
    const std::string text = UnreadHeader(stamp, key) + std::to_string(count) + "\nend\n";
    tavrin::WriteFileAtomic(UnreadPath(xmlPath), text.data(), text.size(), tavrin::Durability::Unflushed);
}

} // namespace

CClassStore::CClassStore()
{
    m_state.SetReleaseHook([this] { OnOperationEnd(); });
}

CClassStore::~CClassStore()
{
    SaveAtEnd();
}

void CClassStore::SaveAtEnd()
{
    Close();
    if (m_ended.exchange(true))
        return;
    // A file never read is the store's whole content: nothing to write.
    if (IsLoadPending())
        return;
    {
        ItemsLock lock(m_itemsLock);
        for (INT_PTR i = 0; i < m_items.GetSize(); ++i)
            delete m_items[i];
        m_items.RemoveAll();
    }
    if (m_countingCopy)
        return;
    std::lock_guard<std::mutex> file(m_fileLock);
    RenumberCustoIds();
    auto document = m_xml.Lock();
    if (m_xml.IsModified()) {
        if (m_xml.Save()) {
            KeepCountOfSaved();
            return;
        }
        // The class may be going away with its store: the line goes to stderr.
        LogSaveFailure(false);
    }
    KeepCountOfFile();
}

BOOL CClassStore::SaveDocument()
{
    std::lock_guard<std::mutex> file(m_fileLock);
    auto document = Xml().Lock();
    return SaveHeldDocument();
}

BOOL CClassStore::SaveHeldDocument()
{
    // The items stay in the document, still marked modified: the next save
    // (an update, a change, the exit) writes them.
    if (!m_xml.Save()) {
        LogSaveFailure(true);
        return FALSE;
    }
    m_failureShown.store(false);
    KeepCountOfSaved();
    return TRUE;
}

void CClassStore::SaveSiteChange()
{
    if (m_countingCopy)
        return;
    // Read before the file is taken: a deferred load takes the items lock.
    EnsureLoaded();
    {
        std::lock_guard<std::mutex> file(m_fileLock);
        // Holding the document: an operation that starts now writes into it
        // only after this save.
        auto document = m_xml.Lock();
        if (!IsWritingDocument()) {
            if (m_xml.IsModified())
                SaveHeldDocument();
            return;
        }
    }
    // Written once that operation's work is whole.
    SaveSoon(TRUE);
}

void CClassStore::SetSaveDelay(DWORD milliseconds)
{
    std::lock_guard<std::mutex> lock(m_saveLock);
    m_saveDelay = std::chrono::milliseconds(milliseconds);
}

void CClassStore::SaveSoon(BOOL now)
{
    if (m_countingCopy || IsClosing())
        return;
    std::unique_lock<std::mutex> lock(m_saveLock);
    const auto due = std::chrono::steady_clock::now() + (now ? std::chrono::milliseconds(0) : m_saveDelay);
    if (!m_saveWanted || due < m_saveDue)
        m_saveDue = due;
    m_saveWanted = true;
    if (m_saveRunning) {
        m_saveWake.notify_all();
        return;
    }
    m_saveRunning = true;
    lock.unlock();
    // No busy flag: the task is no operation of the window's. A refused post
    // means the store closes, and the end-of-life save writes instead.
    m_state.Post(m_pool, new tavrin::ClaimedCall(&m_state, nullptr, [this] { RunUserSaves(); }));
}

void CClassStore::RunUserSaves()
{
    std::unique_lock<std::mutex> lock(m_saveLock);
    for (;;) {
        // The due time may move earlier meanwhile (a delete): read it each time.
        while (!IsClosing() && std::chrono::steady_clock::now() < m_saveDue)
            m_saveWake.wait_until(lock, m_saveDue);
        // Closing: the end-of-life save writes what is left.
        if (IsClosing() || !m_saveWanted)
            break;
        m_saveWanted = false;
        const uint64_t ends = m_operationEnds;
        lock.unlock();
        const BOOL done = SaveUserChanges();
        lock.lock();
        m_savePutOff = !done;
        if (!done) {
            // The end of the operation that put it off brings the next try
            // (OnOperationEnd), at once when it ended during this one; the
            // delay only backs that up.
            const auto retry =
                std::chrono::steady_clock::now() + (m_operationEnds != ends ? std::chrono::milliseconds(0) : m_saveDelay);
            if (!m_saveWanted || retry < m_saveDue)
                m_saveDue = retry;
            m_saveWanted = true;
        }
        if (!m_saveWanted)
            break;
    }
    m_saveRunning = false;
}

void CClassStore::OnOperationEnd()
{
    std::lock_guard<std::mutex> lock(m_saveLock);
    ++m_operationEnds;
    if (m_saveWanted && m_savePutOff) {
        m_saveDue = std::chrono::steady_clock::now();
        m_saveWake.notify_all();
    }
}

BOOL CClassStore::SaveUserChanges()
{
    std::lock_guard<std::mutex> file(m_fileLock);
    {
        // Holding the document: an operation that starts now writes into it
        // only after this save, so the file never holds half of its work.
        auto document = Xml().Lock();
        if (IsWritingDocument()) {
            m_putOffSaves.fetch_add(1);
            return FALSE;
        }
        if (!m_xml.IsModified())
            return TRUE;
        // A failed write keeps the document modified; the end-of-life save
        // tries again.
        if (!m_xml.Save()) {
            LogSaveFailure(true);
            return TRUE;
        }
        m_userSaves.fetch_add(1);
        m_failureShown.store(false);
        KeepCountOfSaved();
    }
    return TRUE;
}

CString CClassStore::ShownFeature()
{
    // The notes go by the provider's own name ("小纸条" on ChinaRen), as
    // the update's other lines do.
    CString feature = FeatureName(GetRootName());
    CAccount* account = m_schoolClass ? m_schoolClass->GetAccount() : nullptr;
    if (GetRootName() == "private" && account && !account->GetPrivateFeatureName().IsEmpty())
        feature = account->GetPrivateFeatureName();
    return feature;
}

void CClassStore::TellDamage(const CString& what)
{
    CString line = "班级“" + m_schoolClass->GetCustoName() + "”的" + ShownFeature() + "文件" +
                   tavrin::ShownPath(GetXmlPath()) + what;
    tavrin::AddDamageNotice(line);
}

void CClassStore::LogSaveFailure(bool toClassLog)
{
    const CString feature = ShownFeature();
    CAccount* account = m_schoolClass ? m_schoolClass->GetAccount() : nullptr;
    CString line;
    line.Format("[%s]无法保存%s, 新内容暂存在内存中, 下次保存时重试.", static_cast<const char*>(feature),
                static_cast<const char*>(tavrin::ShownPath(GetXmlPath())));
    if (!toClassLog || !m_schoolClass || m_countingCopy) {
        fprintf(stderr, "%s\n", static_cast<const char*>(line));
        return;
    }
    m_schoolClass->Log(line);
    // The items live only in memory until a save succeeds: the user is
    // told once, not at every retry.
    HWND wnd = account ? account->GetNotifyWnd() : nullptr;
    if (!wnd || m_failureShown.exchange(true))
        return;
    {
        std::lock_guard<std::mutex> lock(m_failureLock);
        m_saveFailure = line;
    }
    PostMessage(wnd, WM_CLASS_EVENT, kSaveFailedEvent, reinterpret_cast<LPARAM>(m_schoolClass));
}

CString CClassStore::TakeSaveFailure()
{
    std::lock_guard<std::mutex> lock(m_failureLock);
    CString line = m_saveFailure;
    m_saveFailure.Empty();
    return line;
}

int CClassStore::KeepCountOfFile()
{
    const CString path = GetXmlPath();
    if (FileStamp(path).empty())
        return -1;
    std::unique_ptr<CClassStore> copy(NewStoreOfKind());
    if (!copy)
        return -1;
    copy->m_countingCopy = true;
    copy->SetClassFolder(GetClassFolder());
    copy->SetXmlFileName(GetXmlFileName());
    copy->SetRootName(GetRootName());
    copy->SetSchoolClass(m_schoolClass);
    ItemsLock lock(copy->m_itemsLock);
    // A count kept for this very file and these settings stands.
    const CString key = copy->GetLoadKey();
    const int kept = ReadKeptUnread(path, key);
    if (kept >= 0)
        return kept;
    copy->LoadFromFile();
    // Only a count the copy could keep is the file's: a damaged, unreadable
    // or changing file is left to the store's own load, which tells the user.
    if (copy->m_xml.IsDamaged())
        return -1;
    return ReadKeptUnread(path, key);
}

void CClassStore::KeepCountOfSaved()
{
    const CString path = GetXmlPath();
    const std::string stamp = FileStamp(path);
    if (stamp.empty())
        return;
    std::unique_ptr<CClassStore> copy(NewStoreOfKind());
    if (!copy)
        return;
    copy->m_countingCopy = true;
    copy->m_countedDocument = &m_xml;
    copy->SetClassFolder(GetClassFolder());
    copy->SetXmlFileName(GetXmlFileName());
    copy->SetRootName(GetRootName());
    copy->SetSchoolClass(m_schoolClass);
    ItemsLock lock(copy->m_itemsLock);
    const CString key = copy->GetLoadKey();
    {
        // The records listed from the content just saved, the way the next
        // start lists: their count is the one a listing would give.
        std::lock_guard<std::mutex> listed(m_listedLock);
        if (m_listedUnread >= 0 && m_listedContent == m_xml.ContentStamp() && m_listedKey == key) {
            WriteKeptUnread(path, stamp, key, m_listedUnread);
            return;
        }
    }
    copy->LoadStoredItems();
    WriteKeptUnread(path, stamp, key, copy->GetUnreadCount());
}

void CClassStore::NoteListedDocument()
{
    ItemsLock lock(m_itemsLock);
    if (m_countingCopy)
        return;
    const std::pair<uint64_t, uint64_t> content = m_xml.ContentStamp();
    const CString key = GetLoadKey();
    const int unread = GetUnreadCount();
    std::lock_guard<std::mutex> listed(m_listedLock);
    // No tree, no stamp: nothing to match.
    m_listedContent = content;
    m_listedKey = key;
    m_listedUnread = content.first ? unread : -1;
}

void CClassStore::Close()
{
    if (m_closed.exchange(true))
        return;
    BeginClose();
    WaitUntilIdle();
    m_pool.Shutdown();
}

CString CClassStore::GetXmlPath()
{
    return GetClassFolder() + "\\" + GetXmlFileName();
}

void CClassStore::DeferLoad()
{
    ItemsLock lock(m_itemsLock);
    m_keptUnread = ReadKeptUnread(GetXmlPath(), GetLoadKey());
    m_loadPending.store(true, std::memory_order_release);
}

void CClassStore::EnsureLoaded()
{
    if (!m_loadPending.load(std::memory_order_acquire))
        return;
    ItemsLock lock(m_itemsLock);
    // The loading thread itself goes through the accessors while it loads.
    if (!m_loadPending.load(std::memory_order_relaxed) || m_loadingThread == std::this_thread::get_id())
        return;
    m_loadingThread = std::this_thread::get_id();
    struct Done {
        std::thread::id& thread;
        ~Done() { thread = std::thread::id(); }
    } done{m_loadingThread};
    LoadFromFile();
    m_loadPending.store(false, std::memory_order_release);
}

void CClassStore::LoadFromFile()
{
    const CString path = GetXmlPath();
    const std::string before = FileStamp(path);
    LoadStoredItems();
    if (m_xml.IsDamaged() && m_schoolClass && !m_countingCopy) {
        // What happened first: the log pane is narrow and cuts a long line.
        const CString shown = tavrin::ShownPath(path);
        const int count = static_cast<int>(m_items.GetSize());
        CString line;
        line.Format("[%s]%s已损坏, 读出%d项, 原文件另存为%s.damaged.", static_cast<const char*>(FeatureName(GetRootName())),
                    static_cast<const char*>(GetXmlFileName()), count, static_cast<const char*>(shown));
        m_schoolClass->Log(line);
        // The log pane is not where anyone looks: the window tells it too.
        CString what;
        what.Format("已损坏, 只读出%d项; 原文件另存为%s.damaged. 其余的项可用 %s 从网站读回, "
                    "读回的项需重新标记已读和置顶.",
                    count, static_cast<const char*>(shown), RereadCommand(GetRootName()));
        TellDamage(what);
    }
    if (before.empty() || m_xml.IsFileKept() || FileStamp(path) != before)
        return;
    const CString key = GetLoadKey();
    const int unread = GetUnreadCount();
    if (unread != m_keptUnread || ReadKeptUnread(path, key) != unread)
        WriteKeptUnread(path, before, key, unread);
}

void CClassStore::BeginClose()
{
    if (!m_state.BeginClosing())
        return;
    {
        // A waiting user save ends; the end-of-life save writes instead.
        std::lock_guard<std::mutex> lock(m_saveLock);
        m_saveWake.notify_all();
    }
    OnClose();
    AbortRequests();
}

void CClassStore::WaitUntilIdle()
{
    for (;;) {
        m_state.ArmWait();
        // A search is not busy for the window, but it works on the records.
        if (!IsBusy() && !IsSearching())
            break;
        // Again every 100 ms: an operation may clear its client's stop
        // between two requests.
        AbortRequests();
        m_state.WaitForRelease(100);
    }
}

BOOL CClassStore::IsBusy()
{
    return FALSE;
}

// Base bodies of the virtual operations: the kinds and providers override them.
void CClassStore::Search(CString, int) {}
BOOL CClassStore::NeedsAuthCode() { return FALSE; }
CString CClassStore::GetAuthImagePath(CString) { return CString(); }
CString CClassStore::RenderDetailPage(CString, int) { return CString(); }
CString CClassStore::RenderPage(CString) { return CString(); }
CString CClassStore::RenderPreview(CString, CString, int) { return CString(); }
CString CClassStore::GetAuthTime() { return CString(); }

void CClassStore::SetAuthKey(CString key, CString)
{
    std::lock_guard<std::mutex> lock(m_textLock);
    m_authKey = key;
}

CString CClassStore::GetAuthKey(CString)
{
    std::lock_guard<std::mutex> lock(m_textLock);
    return m_authKey;
}

CString CClassStore::GetAuthCode(CString)
{
    std::lock_guard<std::mutex> lock(m_textLock);
    return m_authCode;
}

void CClassStore::SetAuthCode(CString code, CString)
{
    std::lock_guard<std::mutex> lock(m_textLock);
    m_authCode = code;
}

int CClassStore::GetSubjectLength()
{
    return tavrin::GbkCharCount(GetComposeSubject().View());
}

int CClassStore::GetContentLength()
{
    return tavrin::GbkCharCount(GetComposeContent().View());
}

#define TEXT_ACCESSORS(Name, member)                       \
    CString CClassStore::Get##Name()                       \
    {                                                      \
        std::lock_guard<std::mutex> lock(m_textLock);      \
        return member;                                     \
    }                                                      \
    void CClassStore::Set##Name(const CString& value)      \
    {                                                      \
        std::lock_guard<std::mutex> lock(m_textLock);      \
        member = value;                                    \
    }
TEXT_ACCESSORS(CurrentCustoId, m_currentCustoId)
TEXT_ACCESSORS(ComposeContent, m_composeContent)
TEXT_ACCESSORS(ComposeSubject, m_composeSubject)
TEXT_ACCESSORS(ClassFolder, m_classFolder)
TEXT_ACCESSORS(XmlFileName, m_xmlFileName)
TEXT_ACCESSORS(RootName, m_rootName)
TEXT_ACCESSORS(LastSearch, m_lastSearch)
#undef TEXT_ACCESSORS

std::vector<CClassStore::SearchStep> CClassStore::GetSearchSteps()
{
    ItemsLock lock(m_itemsLock);
    return m_searchSteps;
}

void CClassStore::SetSearchSteps(std::vector<SearchStep> steps)
{
    ItemsLock lock(m_itemsLock);
    m_searchSteps = std::move(steps);
}

int CClassStore::GetComposeMode()
{
    std::lock_guard<std::mutex> lock(m_textLock);
    return m_composeMode;
}

void CClassStore::SetComposeMode(int mode)
{
    std::lock_guard<std::mutex> lock(m_textLock);
    m_composeMode = mode;
}

int CClassStore::GetSortColumn()
{
    ItemsLock lock(m_itemsLock);
    return m_sortColumn;
}

BOOL CClassStore::GetSortAscending()
{
    ItemsLock lock(m_itemsLock);
    return m_sortAscending;
}

void CClassStore::SetSort(int column, BOOL ascending)
{
    EnsureLoaded();
    ItemsLock lock(m_itemsLock);
    m_sortColumn = column;
    m_sortAscending = ascending;
}

int CClassStore::GetItemCount()
{
    EnsureLoaded();
    ItemsLock lock(m_itemsLock);
    return static_cast<int>(m_items.GetSize());
}

// The list never holds a null record: sorting and lookups follow every pointer.
void CClassStore::AddItem(CStoreItem* item)
{
    EnsureLoaded();
    if (!item)
        return;
    ItemsLock lock(m_itemsLock);
    m_items.Add(item);
}

void CClassStore::InsertItem(CStoreItem* item, int index)
{
    EnsureLoaded();
    if (!item)
        return;
    ItemsLock lock(m_itemsLock);
    if (index >= 0 && index <= m_items.GetSize())
        m_items.InsertAt(index, item);
    else
        m_items.Add(item);
}

CStoreItem* CClassStore::GetItem(int index)
{
    EnsureLoaded();
    ItemsLock lock(m_itemsLock);
    if (index < 0 || index >= m_items.GetSize())
        return nullptr;
    return m_items[index];
}

CStoreItem* CClassStore::LookupItem(const CString& id, const CString& custoId, int* index)
{
    EnsureLoaded();
    ItemsLock lock(m_itemsLock);
    if (index)
        *index = -1;
    bool byId = !id.IsEmpty();
    if (!byId && custoId.IsEmpty())
        return nullptr;
    for (INT_PTR i = 0; i < m_items.GetSize(); ++i) {
        CStoreItem* item = m_items[i];
        if (item && (byId ? item->m_id == id : item->m_custoId == custoId)) {
            if (index)
                *index = static_cast<int>(i);
            return item;
        }
    }
    return nullptr;
}

CStoreItem* CClassStore::FindItem(const CString& id, const CString& custoId)
{
    return LookupItem(id, custoId, nullptr);
}

void CClassStore::RemoveItem(int index)
{
    EnsureLoaded();
    ItemsLock lock(m_itemsLock);
    if (index >= 0 && index < m_items.GetSize())
        m_items.RemoveAt(index);
}

void CClassStore::SetItem(int index, CStoreItem* item)
{
    EnsureLoaded();
    ItemsLock lock(m_itemsLock);
    if (item && index >= 0 && index < m_items.GetSize())
        m_items[index] = item;
}

void CClassStore::RemoveAllItems()
{
    EnsureLoaded();
    ItemsLock lock(m_itemsLock);
    for (INT_PTR i = 0; i < m_items.GetSize(); ++i)
        delete m_items[i];
    m_items.RemoveAll();
}

BOOL CClassStore::BeginItemsLoad(CXmlCursor& cursor, BOOL reload)
{
    EnsureLoaded();
    RemoveAllItems();
    ++m_listing;
    // A counting copy lists the document its store has just saved.
    if (reload && !m_countedDocument) {
        m_xml.Clear();
        if (!cursor.Load(GetClassFolder() + "\\" + GetXmlFileName(), TRUE))
            return FALSE;
        if (m_xml.IsFileKept()) {
            // The file is there but unreadable now: list nothing, never save
            // over it, read it again at the next load.
            if (m_schoolClass && !m_countingCopy) {
                m_schoolClass->Log(CString("[") + FeatureName(GetRootName()) + "]无法读取" + GetXmlFileName() +
                                   ", 文件保持不变, 下次加载时重试.");
                if (!m_unreadableTold.exchange(true))
                    TellDamage("无法读取(请检查它的权限), 文件保持不变, 下次加载时重试.");
            }
            return FALSE;
        }
    }
    Xml().ResetPos(cursor.GetId());
    return cursor.FindChildElem(GetRootName(), FALSE) && cursor.FindChildElem("item", FALSE);
}

void CClassStore::SortItems(int column, BOOL ascending)
{
    EnsureLoaded();
    // One lock over the whole sort: no reload or delete can interleave.
    ItemsLock lock(m_itemsLock);
    m_sortColumn = column;
    m_sortAscending = ascending;
    int count = GetItemCount();
    int first = 0;
    while (first < count && m_items[first] && m_items[first]->m_pinned)
        ++first;
    if (count > 1)
        SortRange(first, count - 1, column, ascending);
}

int CClassStore::GetUnreadCount()
{
    ItemsLock lock(m_itemsLock);
    if (IsLoadPending() && m_loadingThread != std::this_thread::get_id()) {
        // No count kept for this file: a fresh store of the kind counts it
        // and keeps the count, and this one stays unread until its first
        // use. The start holds only the stores the user opens, and the
        // counting copies' memory is given back store by store.
        if (m_keptUnread < 0)
            m_keptUnread = KeepCountOfFile();
        if (m_keptUnread >= 0)
            return m_keptUnread;
    }
    EnsureLoaded();
    int unread = 0;
    for (INT_PTR i = 0; i < m_items.GetSize(); ++i) {
        if (m_items[i] && m_items[i]->m_read == 0)
            ++unread;
    }
    return unread;
}

void CClassStore::SaveReadMarks()
{
    EnsureLoaded();
    ItemsLock lock(m_itemsLock);
    {
        CXmlCursor cursor(m_xml);
        for (INT_PTR i = 0; i < m_items.GetSize(); ++i) {
            CStoreItem* item = m_items[i];
            // A handle whose element was removed by an update reads as empty and
            // is refused by SetNodeAttrib.
            if (item && item->m_read)
                cursor.SetNodeAttrib(item->m_element, "read", "1");
        }
    }
    // Marks already stored change nothing; new ones are saved soon.
    if (m_xml.IsModified())
        SaveSoon(FALSE);
}

void CClassStore::StartSearch(CString text, int within)
{
    EnsureLoaded();
    if (!m_state.Claim(m_searching))
        return;
    m_state.Post(m_pool, new CStoreSearchTask(this, &m_state, &m_searching, text, within));
}

// The record's custo_id, read under the items lock; FALSE when there is no
// record at the index.
BOOL CClassStore::GetCustoIdAt(int index, CString& custoId)
{
    EnsureLoaded();
    ItemsLock lock(m_itemsLock);
    CStoreItem* item = GetItem(index);
    if (!item)
        return FALSE;
    custoId = item->m_custoId;
    return TRUE;
}

CString CClassStore::RenderItemPage(int index)
{
    CString custoId;
    return GetCustoIdAt(index, custoId) ? RenderPage(custoId) : CString();
}

CString CClassStore::RenderItemDetailPage(int index, int width)
{
    CString custoId;
    return GetCustoIdAt(index, custoId) ? RenderDetailPage(custoId, width) : CString();
}

void CClassStore::PrepareHttpClient(CHttpClient* client)
{
    if (!client)
        return;
    client->SetProxy(GetConfig(CFG_PROXY_HOST), GetConfig(CFG_PROXY_PORT), CString(), GetConfig(CFG_PROXY_USERNAME),
                     GetConfig(CFG_PROXY_PASSWORD), 1);
    // The stop is left as it is: the start that claimed the operation
    // cleared it (ClaimFor), and a stop given since holds.
    client->ClearCookies();
    CAccount* account = m_schoolClass ? m_schoolClass->GetAccount() : nullptr;
    if (account) {
        const CString cookie = account->GetCookie();
        client->AddCookie(cookie);
        client->SetSession(account, cookie);
    }
    client->SetRetryCount(5);
}

bool CClassStore::ClaimFor(std::atomic<int>& flag, CHttpClient& client)
{
    if (!m_state.Claim(flag))
        return false;
    client.ResetStop();
    return true;
}

tavrin::RecordKey CClassStore::KeyOf(const CStoreItem& item)
{
    return {item.m_custoId, FirstPiece(item.m_id), item.GetShownFields(), m_listing.load()};
}

std::vector<tavrin::RecordKey> CClassStore::KeysOf(const std::vector<CString>& custoIds)
{
    std::vector<tavrin::RecordKey> keys;
    ItemsLock lock = LockItems();
    std::unordered_map<CString, const CStoreItem*> byCusto;
    for (INT_PTR i = 0; i < m_items.GetSize(); ++i) {
        if (m_items[i])
            byCusto.emplace(m_items[i]->m_custoId, m_items[i]);
    }
    for (const CString& custoId : custoIds) {
        const auto found = custoId.IsEmpty() ? byCusto.end() : byCusto.find(custoId);
        if (found != byCusto.end()) {
            keys.push_back(KeyOf(*found->second));
        } else {
            tavrin::RecordKey none;
            none.custoId = custoId;
            none.listing = m_listing.load();
            keys.push_back(none);
        }
    }
    return keys;
}

int CClassStore::CompareTies(const CStoreItem& a, const CStoreItem& b, int column, BOOL ascending)
{
    if (const int byKey = CompareInitialKey(a, b))
        return byKey < 0 ? 1 : -1;
    const bool idsAscending = column == GetInitialSortColumn() && ascending;
    // Ids equal in value ("7" and "007") by their text.
    int byId = tavrin::CompareIds(a.m_id, b.m_id);
    if (byId == 0)
        byId = a.m_id.Compare(b.m_id);
    if (byId != 0)
        return (byId < 0) == idsAscending ? -1 : 1;
    const int byShown = a.GetShownFields().Compare(b.GetShownFields());
    if (byShown != 0)
        return byShown < 0 ? -1 : 1;
    const int byCounts = CompareCounts(a, b);
    return byCounts < 0 ? -1 : (byCounts > 0 ? 1 : 0);
}

CString CClassStore::MatchedId(const CString& id) { return HasNumberIds() ? OwnIdKey(id) : FirstPiece(id); }

std::vector<int> CClassStore::FindRecords(const std::vector<tavrin::RecordKey>& keys)
{
    std::vector<int> rows(keys.size(), -1);
    if (keys.empty())
        return rows;
    ItemsLock lock = LockItems();
    // The rows by own id, and the rows without one by what they show.
    std::unordered_map<CString, std::vector<int>> byOwn;
    std::unordered_map<CString, std::vector<int>> byFields;
    for (INT_PTR i = 0; i < m_items.GetSize(); ++i) {
        const CStoreItem* item = m_items[i];
        if (!item)
            continue;
        const CString own = MatchedId(item->m_id);
        if (!own.IsEmpty())
            byOwn[own].push_back(static_cast<int>(i));
        else
            byFields[item->GetShownFields()].push_back(static_cast<int>(i));
    }
    const unsigned listing = m_listing.load();
    for (size_t k = 0; k < keys.size(); ++k) {
        const tavrin::RecordKey& key = keys[k];
        if (key.ownId.IsEmpty() && key.fields.IsEmpty())
            continue;
        const auto& index = key.ownId.IsEmpty() ? byFields : byOwn;
        const auto found = index.find(key.ownId.IsEmpty() ? key.fields : MatchedId(key.ownId));
        if (found == index.end())
            continue;
        const std::vector<int>& candidates = found->second;
        if (candidates.size() == 1) {
            rows[k] = candidates.front();
            continue;
        }
        // Rows alike: the custo_id tells them apart only while nothing was
        // numbered anew since the key was taken.
        if (key.listing != listing)
            continue;
        for (int row : candidates) {
            if (m_items[row]->m_custoId == key.custoId)
                rows[k] = row;
        }
    }
    return rows;
}

int CClassStore::FindRecord(const tavrin::RecordKey& key) { return FindRecords({key}).front(); }

void CClassStore::SetAskedRecords(std::vector<tavrin::RecordKey> keys) { m_askedKeys = std::move(keys); }

std::vector<tavrin::RecordKey> CClassStore::TakeAskedRecords(const CStringArray& custoIds)
{
    std::vector<tavrin::RecordKey> keys;
    keys.swap(m_askedKeys);
    if (!keys.empty())
        return keys;
    std::vector<CString> ids;
    for (INT_PTR n = 0; n < custoIds.GetSize(); ++n)
        ids.push_back(custoIds[n]);
    return KeysOf(ids);
}

CClassStore::DeleteKeysScope::DeleteKeysScope(CClassStore& store, std::vector<tavrin::RecordKey> keys)
    : m_store(store)
{
    ItemsLock lock = m_store.LockItems();
    m_store.m_deleteKeys = std::move(keys);
    m_store.m_haveDeleteKeys = true;
}

CClassStore::DeleteKeysScope::~DeleteKeysScope()
{
    ItemsLock lock = m_store.LockItems();
    m_store.m_deleteKeys.clear();
    m_store.m_haveDeleteKeys = false;
}

void CClassStore::FindDeleteTargets(CStringArray& custoIds)
{
    ItemsLock lock = LockItems();
    if (!m_haveDeleteKeys)
        return;
    custoIds.RemoveAll();
    for (int row : FindRecords(m_deleteKeys)) {
        if (row >= 0)
            custoIds.Add(m_items[row]->m_custoId);
    }
}

void CClassStore::NoteRefusedDelete(const CString& ownId)
{
    std::lock_guard<std::mutex> lock(m_textLock);
    m_refusedDeletes.push_back(ownId);
}

std::vector<CString> CClassStore::TakeRefusedDeletes()
{
    std::lock_guard<std::mutex> lock(m_textLock);
    std::vector<CString> ids;
    ids.swap(m_refusedDeletes);
    return ids;
}

CClassStore::CurrentRecordKeeper::CurrentRecordKeeper(CClassStore& store) : m_store(store), m_lock(store.LockItems())
{
    m_outer = m_store.m_currentKeepers++ == 0;
    const CString current = m_store.GetCurrentCustoId();
    if (!m_outer || current.IsEmpty() || m_store.IsCountingCopy())
        return;
    if (const CStoreItem* item = m_store.LookupItem(CString(), current, nullptr)) {
        m_key = m_store.KeyOf(*item);
        m_kept = true;
        return;
    }
    // Not listed (a search left it out, or the display limit): the document
    // still numbers it as the current custo_id does. One it holds under no
    // site id (or not yet read) cannot be followed and is left as it is.
    m_key.custoId = current;
    m_key.ownId = FirstPiece(m_store.StoredItemAttrib("custo_id", current, "id"));
    m_key.listing = m_store.GetListing();
    m_kept = !m_key.ownId.IsEmpty();
}

CClassStore::CurrentRecordKeeper::~CurrentRecordKeeper()
{
    --m_store.m_currentKeepers;
    // One set meanwhile (a merge that moved it) stands.
    if (!m_kept || m_store.GetCurrentCustoId() != m_key.custoId)
        return;
    const int row = m_store.FindRecord(m_key);
    CString custoId;
    if (row >= 0)
        m_store.GetCustoIdAt(row, custoId);
    else if (!m_key.ownId.IsEmpty())
        custoId = m_store.StoredItemAttrib("id", m_key.ownId, "custo_id");
    m_store.SetCurrentCustoId(custoId);
}

CString CClassStore::StoredItemAttrib(const char* by, const CString& value, const char* wanted)
{
    if (value.IsEmpty())
        return CString();
    const bool byOwnId = std::string_view(by) == "id";
    auto document = Xml().Lock();
    CXmlCursor cursor(Xml());
    Xml().ResetPos(cursor.GetId());
    if (!cursor.FindChildElem(GetRootName(), FALSE) || !cursor.FindChildElem("item", FALSE))
        return CString();
    do {
        const CString found = cursor.GetAttrib(by);
        if (byOwnId ? MatchedId(found) == MatchedId(value) : found == value)
            return cursor.GetAttrib(wanted);
    } while (Xml().FindNextElem(TRUE, cursor.GetId()));
    return CString();
}

void CClassStore::DeleteLocally(const CStringArray& custoIds)
{
    EnsureLoaded();
    // One lock over the whole delete, so the list and the document agree.
    ItemsLock lock(m_itemsLock);
    bool removed = false;
    for (INT_PTR n = 0; n < custoIds.GetSize(); ++n) {
        const CString& custoId = custoIds[n];
        for (INT_PTR i = 0; i < m_items.GetSize(); ++i) {
            if (m_items[i] && m_items[i]->m_custoId == custoId) {
                removed = RemoveListedRecord(static_cast<int>(i)) || removed;
                break;
            }
        }
    }
    // A delete is written at once: the user expects it gone for good.
    if (removed)
        SaveSoon(TRUE);
}

BOOL CClassStore::RemoveListedRecord(int index, CString* id)
{
    EnsureLoaded();
    ItemsLock lock(m_itemsLock);
    if (index < 0 || index >= m_items.GetSize() || !m_items[index])
        return FALSE;
    CStoreItem* item = m_items[index];
    // The element's attribute is read straight from its node.
    auto document = m_xml.Lock();
    CXmlCursor cursor(m_xml);
    m_xml.ResetPos(cursor.GetId());
    const BOOL haveRoot = cursor.FindChildElem(GetRootName(), FALSE);
    const CXmlNode root = haveRoot ? cursor.GetNode() : CXmlNode();
    CString elementId;
    const CXmlNode& element = item->m_element;
    if (element.GetTree() == nullptr) {
        // Listed from no element: the document's by its number.
        const CString key = XmlEscapeString(item->m_custoId);
        if (haveRoot && cursor.FindChildElemWithAttrib("item", "custo_id", key)) {
            elementId = cursor.GetAttrib("id");
            m_xml.OutOfElem(cursor.GetId());
            cursor.RemoveChildElemWithAttrib("item", "custo_id", key);
        }
    } else if (!element.IsEmpty()) {
        // The very element it was listed from, whatever number the
        // document gives it now; one listed from elsewhere (the class
        // vote) only leaves the list.
        if (haveRoot && element.GetParent() == root) {
            elementId = XmlUnescapeString(element.FindAttribute("id").GetValue());
            m_xml.RemoveNode(element);
        }
    } else {
        // Written anew since the listing: only its own id finds it.
        const CString own = MatchedId(item->m_id);
        CXmlNode found;
        int matches = 0;
        if (haveRoot && !own.IsEmpty() && cursor.FindChildElem("item", FALSE)) {
            do {
                if (MatchedId(cursor.GetAttrib("id")) == own) {
                    found = cursor.GetNode();
                    elementId = cursor.GetAttrib("id");
                    ++matches;
                }
            } while (m_xml.FindNextElem(TRUE, cursor.GetId()));
            m_xml.OutOfElem(cursor.GetId());
        }
        if (matches != 1 || !m_xml.RemoveNode(found))
            return FALSE;
    }
    if (id)
        *id = elementId;
    delete item;
    m_items.RemoveAt(index);
    return TRUE;
}

void CClassStore::RenumberCustoIds()
{
    CXmlCursor cursor(m_xml);
    m_xml.ResetPos(cursor.GetId());
    if (!cursor.FindChildElem(GetRootName(), FALSE) || !cursor.FindChildElem("item", FALSE))
        return;
    long long n = StoreTextNumber(cursor.GetAttrib("custo_id"));
    while (m_xml.FindNextElem(TRUE, cursor.GetId())) {
        --n;
        CString text;
        text.Format("%lld", n);
        if (cursor.GetAttrib("custo_id") != text)
            cursor.SetAttrib("custo_id", text);
    }
}
