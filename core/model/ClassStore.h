// CClassStore: base of the four per-class stores. It owns the records (under
// a recursive lock), the store's XML document and a thread pool, and keeps
// the state the window code shares with the provider code: compose texts,
// verification key and code, the selected record, the sort.
//
// Deferred load: DeferLoad leaves the file unread; the first use of the
// records or the document (any accessor below, the derived code's Xml(), an
// operation) reads it, under the items lock. Until then nothing can save over
// the file. GetUnreadCount answers from a count kept beside the file while
// that count still matches the file, without reading it. After each save of
// ours (SaveDocument, and at the end for a file changed in any way) the
// store keeps the count of the file saved: a fresh store of its kind, made as
// the next start makes it, reads that file on the side, so the count is what
// the next start's own read would give. When the store's own records were
// listed from that very content the way the next start lists, their count
// is taken instead (NoteListedDocument).
//
// The user's changes (read marks, local deletes) reach the file soon, not
// only at the end: SaveSoon has a save task of the store's pool write the
// document after a short delay, so a burst of changes makes one write, or
// at once for a delete. The task never writes while an operation that
// writes the document in steps runs (the operation's own save at its end
// takes the changes); it tries again when that operation ends. A delete the
// site did is written at once the same way (SaveSiteChange).
//
// Teardown: the owner calls Close() before deleting a store (the school class
// does), so that no task runs while a destructor of the store's chain runs.
// Close sets the closing flag (queued tasks return at once), aborts the
// requests and joins the pool; the destructor then saves and frees.
#pragma once

#include "core/model/OwnerState.h"
#include "core/model/StoreItem.h"
#include "core/services/ThreadPool.h"
#include "core/services/XmlCursor.h"
#include "platform/base/Array.h"
#include "platform/base/String.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

class CHttpClient;
class CSchoolClass;

class CClassStore {
public:
    typedef std::unique_lock<std::recursive_mutex> ItemsLock;

    CClassStore();
    virtual ~CClassStore();
    CClassStore(const CClassStore&) = delete;
    CClassStore& operator=(const CClassStore&) = delete;

    virtual void Search(CString text, int within);
    virtual BOOL NeedsAuthCode();
    virtual void SetAuthKey(CString key, CString name);
    virtual CString GetAuthKey(CString name);
    virtual CString GetAuthImagePath(CString name);
    virtual CString GetAuthCode(CString name);
    virtual void SetAuthCode(CString code, CString name);
    virtual int GetSubjectLength();
    virtual int GetContentLength();
    virtual CString RenderDetailPage(CString custoId, int width);
    virtual CString RenderPage(CString custoId);
    virtual CString RenderPreview(CString subject, CString text, int mode);
    virtual CString GetAuthTime();
    virtual void SortRange(int lo, int hi, int column, BOOL ascending) = 0;

    // Busy state of the kind's network operations; a search does not count.
    virtual BOOL IsBusy();
    // Whether an operation runs that writes the document in steps, so that
    // the document is whole only at its end: the busy ones but a delete,
    // whose removals are each whole. No user save writes meanwhile.
    virtual BOOL IsWritingDocument() { return IsBusy(); }

    // Marks the store closing (start operations are refused, queued tasks
    // return at once) and aborts its requests.
    void BeginClose();
    // BeginClose, then waits for the running operations, aborting them again
    // every 100 ms, and joins the pool. Idempotent; the destructor calls it too.
    void Close();
    // Aborts the requests of every operation of the store.
    void AbortTree() { AbortRequests(); }
    BOOL IsClosing() const { return m_state.IsClosing(); }

    // Plain accessors.
    int GetComposeMode();
    void SetComposeMode(int mode);
    CSchoolClass* GetSchoolClass() const { return m_schoolClass; }
    void SetSchoolClass(CSchoolClass* schoolClass) { m_schoolClass = schoolClass; }
    int GetSortColumn();
    BOOL GetSortAscending();
    void SetSort(int column, BOOL ascending);
    CXmlFile* GetXmlFile() { return &Xml(); }
    CString GetCurrentCustoId();
    void SetCurrentCustoId(const CString& custoId);
    CString GetComposeContent();
    void SetComposeContent(const CString& text);
    CString GetComposeSubject();
    void SetComposeSubject(const CString& text);
    CString GetClassFolder();
    void SetClassFolder(const CString& folder);
    CString GetXmlFileName();
    void SetXmlFileName(const CString& name);
    CString GetRootName();
    void SetRootName(const CString& name);
    CString GetLastSearch();
    void SetLastSearch(const CString& text);

    // One search the list shows: its words, and whether it looked only among
    // the records listed before it.
    struct SearchStep {
        CString text;
        int within = 0;
    };
    // The searches that made the list, oldest first, since it was last the
    // full list or a search of the whole store; none while it is the full
    // list. Kept with the list under the items lock: whoever rebuilds the
    // list makes them again, and whoever sets them holds the lock over the
    // list they made.
    std::vector<SearchStep> GetSearchSteps();
    void SetSearchSteps(std::vector<SearchStep> steps);

    // The window thread holds this while it reads records; a record pointer
    // stays valid while the lock is held.
    ItemsLock LockItems()
    {
        EnsureLoaded();
        return ItemsLock(m_itemsLock);
    }

    // Writes the document now (an operation's changes) and keeps the count
    // of the file written; FALSE, with a failure line in the class log, when
    // it could not be written.
    BOOL SaveDocument();
    // The site deleted a record and it has just left the document: writes
    // the document now, as SaveDocument does, unless an operation writes it
    // in steps (IsWritingDocument); then the save task writes it at that
    // operation's end. Not under the file lock; best outside the items
    // lock, so that the window does not wait for the write.
    void SaveSiteChange();
    // A save that failed is shown to the user once until a save succeeds:
    // WM_CLASS_EVENT kSaveFailedEvent asks the window, which takes the line
    // here (empty when there is none to show).
    CString TakeSaveFailure();

    // The user changed the document: saves it off this thread within the
    // save delay, or at once with now; later calls within the delay join the
    // same write.
    void SaveSoon(BOOL now = FALSE);
    // How long a user save waits for more changes (and between tries while
    // an operation runs); 2 s unless set.
    void SetSaveDelay(DWORD milliseconds);
    // Writes of the file the user saves made, and the times one was put off
    // because an operation of the store ran.
    int GetUserSaveCount() const { return m_userSaves.load(); }
    int GetPutOffSaveCount() const { return m_putOffSaves.load(); }

    // Leaves the store's file unread until its first use (see above); the
    // class folder and the school class must be set.
    void DeferLoad();
    // Reads the file now when the load was deferred; otherwise nothing.
    void EnsureLoaded();
    BOOL IsLoadPending() const { return m_loadPending.load(std::memory_order_acquire); }

    int GetItemCount();
    void AddItem(CStoreItem* item);
    void InsertItem(CStoreItem* item, int index);
    CStoreItem* GetItem(int index);
    CStoreItem* LookupItem(const CString& id, const CString& custoId, int* index);
    CStoreItem* FindItem(const CString& id, const CString& custoId);
    void RemoveItem(int index);
    void SetItem(int index, CStoreItem* item);
    void RemoveAllItems();
    // The start of every kind's load, under the items lock the caller holds:
    // empties the records and, with reload, reads the store's file again;
    // then puts the cursor on the root's first "item". FALSE when there is none.
    BOOL BeginItemsLoad(CXmlCursor& cursor, BOOL reload);

    void SortItems(int column, BOOL ascending);
    int GetUnreadCount();
    void SaveReadMarks();
    void StartSearch(CString text, int within);
    BOOL IsSearching() const { return m_searching.load() != 0; }
    CString RenderItemPage(int index);
    CString RenderItemDetailPage(int index, int width);
    BOOL GetCustoIdAt(int index, CString& custoId);
    void PrepareHttpClient(CHttpClient* client);

    // Records by what survives a renumbering (see RecordKey). Each load of
    // the list from the document is a new listing; a key taken from an
    // earlier one no longer trusts its custo_id.
    unsigned GetListing() const { return m_listing.load(); }
    tavrin::RecordKey KeyOf(const CStoreItem& item);
    // The keys of the records these custo_ids name now; a custo_id that
    // names none gets a key that finds nothing.
    std::vector<tavrin::RecordKey> KeysOf(const std::vector<CString>& custoIds);
    // The rows of the records the keys name, -1 for one that is gone or
    // cannot be told from another row for certain: by its own id, else by
    // what its row shows; rows alike in that are told apart by the custo_id
    // only within the listing the key was taken from.
    std::vector<int> FindRecords(const std::vector<tavrin::RecordKey>& keys);
    int FindRecord(const tavrin::RecordKey& key);
    // The site deleted the record of key (the items lock is held): a kind
    // whose update may still hold an older page of the site remembers it.
    virtual void NoteGoneAtSite(const tavrin::RecordKey&) {}

    // The records the user asks the next delete about, taken before the
    // question (window thread): a server delete finds them again when it
    // runs (FindDeleteTargets), whatever numbering the store has by then.
    void SetAskedRecords(std::vector<tavrin::RecordKey> keys);
    // Keys set and not yet taken by a posted delete.
    BOOL HasAskedRecords() const { return !m_askedKeys.empty(); }
    // A provider's delete calls this under the items lock before it reads
    // the custo_ids: they become those of the asked records now; a record
    // not found for certain is left out.
    void FindDeleteTargets(CStringArray& custoIds);
    // A site that refused to delete a record (its own id) says so here; the
    // window takes the ids when the delete has ended.
    void NoteRefusedDelete(const CString& ownId);
    std::vector<CString> TakeRefusedDeletes();

    // Takes the record at this row out of the list, and out of the document
    // the element it was listed from (as DeleteLocally does); FALSE, the
    // record kept, when that element cannot be found for certain. id gets
    // the element's id attribute.
    BOOL RemoveListedRecord(int index, CString* id = nullptr);

    // The delete task holds the asked records' keys while the provider's
    // delete runs.
    class DeleteKeysScope {
    public:
        DeleteKeysScope(CClassStore& store, std::vector<tavrin::RecordKey> keys);
        ~DeleteKeysScope();
        DeleteKeysScope(const DeleteKeysScope&) = delete;
        DeleteKeysScope& operator=(const DeleteKeysScope&) = delete;

    private:
        CClassStore& m_store;
    };

protected:
    // The kind's initial sort column, and its key compared ascending for the
    // order among equal keys; 0 and no key in the base.
    virtual int GetInitialSortColumn() const { return 0; }
    virtual int CompareInitialKey(const CStoreItem&, const CStoreItem&) const { return 0; }
    // The counts a row shows besides its shown fields (GetShownFields), last
    // in the order among equals; 0 in the base.
    virtual int CompareCounts(const CStoreItem&, const CStoreItem&) const { return 0; }
    // Whether the site numbers the records: their ids then match as numbers
    // ("0502" is "502"); a member's id is a user name, matched as written.
    virtual BOOL HasNumberIds() { return TRUE; }
    // A record's own id as records are matched by it.
    CString MatchedId(const CString& id);
    // The document; every use by the kinds and providers reads a deferred
    // file first.
    CXmlFile& Xml()
    {
        EnsureLoaded();
        return m_countedDocument ? *m_countedDocument : m_xml;
    }
    // The kind's load from its file (its LoadItems(TRUE)).
    virtual void LoadStoredItems() = 0;
    // What the kind's list depends on besides the file (settings); a kept
    // unread count is used only while this is unchanged.
    virtual CString GetLoadKey() { return CString(); }
    // A fresh store of the same kind, as a start makes one before its load;
    // null keeps no count. The kinds give their own class: no provider
    // changes what a kind lists (load, sort, key); one that did would have
    // to give its own class here.
    virtual CClassStore* NewStoreOfKind() { return nullptr; }
    // The end of the store: Close, then save a changed document and keep the
    // count of the file left (see the top). The kinds call it from their
    // destructors, while NewStoreOfKind is still theirs; once only.
    void SaveAtEnd();
    // A store made by KeepCountOfFile: it only reads and counts.
    BOOL IsCountingCopy() const { return m_countingCopy; }
    // The kind's load ends here, under the items lock it holds: the records
    // were just listed from the document. A save of this very content keeps
    // their unread count instead of listing the document again, when the
    // next start would list it the same way (the same load key).
    void NoteListedDocument();

    // Aborts the requests of the kind's operations; called repeatedly while
    // the store closes.
    virtual void AbortRequests() {}
    // Called once when the store starts closing, before the first abort.
    virtual void OnClose() {}
    // Waits, aborting every 100 ms, until no operation or search runs.
    void WaitUntilIdle();

    // The quicksort every kind shares; recursion goes through the virtual
    // SortRange. compare(item, pivotItem) orders two records by the column;
    // records it finds equal keep the kind's order among equals (CompareTies).
    template <typename Compare>
    void QuickSortRange(int lo, int hi, int column, BOOL ascending, Compare compare);
    // The order of records whose keys of the sorted column are equal, the
    // same whatever the order the file or the page listed them in: the
    // kind's initial order (newest first), then the site's id, then what the
    // row shows. Never the custo_id, which a renumbering changes, so an
    // update moves no record among its equals. Sorted by the initial column
    // itself, equal times follow the chosen direction by their ids.
    int CompareTies(const CStoreItem& a, const CStoreItem& b, int column, BOOL ascending);

    // Removes the records with these custo_ids from the list and the
    // elements they were listed from from the document (local deletion). A
    // record whose element the document no longer holds (written anew since
    // the listing) goes only when its own id finds its element; else it stays.
    void DeleteLocally(const CStringArray& custoIds);

    // Keeps the current record current across a rebuild of the list and the
    // document: built before the document changes, it names the record by
    // its key (from the list, or else from the document's element with that
    // custo_id and a site id); when it ends, the current custo_id is that
    // record's in the new list, or else in the document by its own id, or
    // empty. It holds the items lock. An update builds one before it writes
    // the document; a keeper built inside another (the load the update ends
    // with) does nothing, since the document it would read is already
    // numbered anew.
    class CurrentRecordKeeper {
    public:
        explicit CurrentRecordKeeper(CClassStore& store);
        ~CurrentRecordKeeper();
        CurrentRecordKeeper(const CurrentRecordKeeper&) = delete;
        CurrentRecordKeeper& operator=(const CurrentRecordKeeper&) = delete;

    private:
        CClassStore& m_store;
        ItemsLock m_lock;
        bool m_outer = false;
        bool m_kept = false;
        tavrin::RecordKey m_key;
    };

    // The keys for a posted delete: those the window set for these
    // custo_ids, else taken now.
    std::vector<tavrin::RecordKey> TakeAskedRecords(const CStringArray& custoIds);

    // Claims flag for an operation that runs on client. The client's stop is
    // cleared here, not when the operation readies it: a stop given while the
    // operation's task still waits in the queue holds for that operation.
    bool ClaimFor(std::atomic<int>& flag, CHttpClient& client);

    tavrin::OwnerState m_state;
    std::atomic<int> m_searching{0};
    ThreadPool m_pool{5, 100};

private:
    void LogSaveFailure(bool toClassLog);
    // The kind's name in the log and in what the user is told.
    CString ShownFeature();
    // Hands the window a line about this store's file: the class, the
    // feature and the file, then what.
    void TellDamage(const CString& what);
    void RenumberCustoIds();
    // Of the first "item" under the root whose attribute by reads value (an
    // "id" by its first piece), the attribute wanted; empty when none.
    CString StoredItemAttrib(const char* by, const CString& value, const char* wanted);
    // The save task: waits for the due time, writes, and goes on while
    // further changes came meanwhile.
    void RunUserSaves();
    // One user save; FALSE when an operation runs and it must be tried again.
    BOOL SaveUserChanges();
    // The release hook: an operation ended, so a save put off for it is
    // tried again now.
    void OnOperationEnd();
    // Writes the document the caller holds with the file: FALSE, with the
    // failure line, when it could not be written; else the count is kept.
    BOOL SaveHeldDocument();
    CString GetXmlPath();
    // LoadStoredItems, then keeps the unread count beside the file when the
    // file did not change while it was read.
    void LoadFromFile();
    // Unless the kept count matches the file as it is now, counts it with a
    // fresh store of the kind. Returns the count kept for the file as it is
    // now, or -1 where none could be kept.
    int KeepCountOfFile();
    // Keeps the count of the file just saved from the document it was saved
    // from: the count noted at the last listing of this content, or else a
    // fresh store of the kind that lists this document instead of reading
    // the file. The caller holds the document from the save on,
    // so that no change comes between the file and the count.
    void KeepCountOfSaved();

    CXmlFile m_xml;
    CXmlFile* m_countedDocument = nullptr;  // a counting copy's: the saved store's document
    std::atomic<bool> m_loadPending{false};
    std::thread::id m_loadingThread;  // the thread running the deferred load, under the items lock
    int m_keptUnread = -1;            // the count kept beside the file, -1 without one; items lock

    std::mutex m_listedLock;  // guards the three below: the saves read them under the document lock
    std::pair<uint64_t, uint64_t> m_listedContent{0, 0};  // the document's stamp at the last listing
    CString m_listedKey;
    int m_listedUnread = -1;

    std::mutex m_textLock;  // guards the texts below
    CString m_authKey;
    CString m_authCode;
    CString m_xmlFileName;
    CString m_rootName;
    CString m_composeContent;
    CString m_composeSubject;
    int m_composeMode = 0;
    CString m_currentCustoId;
    CString m_classFolder;
    CString m_lastSearch;

    CSchoolClass* m_schoolClass = nullptr;

    std::recursive_mutex m_itemsLock;  // guards the records and the sort
    std::atomic<unsigned> m_listing{0};
    std::vector<SearchStep> m_searchSteps;        // items lock
    std::vector<tavrin::RecordKey> m_askedKeys;   // window thread
    bool m_haveDeleteKeys = false;                // items lock
    int m_currentKeepers = 0;                     // items lock
    std::vector<tavrin::RecordKey> m_deleteKeys;  // items lock
    std::vector<CString> m_refusedDeletes;        // m_textLock
    int m_sortAscending = 0;
    int m_sortColumn = 1;
    CArray<CStoreItem*, CStoreItem*> m_items;

    std::mutex m_fileLock;  // one write of the file and its count at a time
    std::mutex m_saveLock;  // guards the six below
    std::condition_variable m_saveWake;
    bool m_saveWanted = false;   // a change waits for the save task
    bool m_saveRunning = false;  // the save task is posted and not yet done
    bool m_savePutOff = false;   // its last try was put off by an operation
    uint64_t m_operationEnds = 0;  // operations ended, by the release hook
    std::chrono::steady_clock::time_point m_saveDue;
    std::chrono::milliseconds m_saveDelay{2000};
    std::atomic<int> m_userSaves{0};
    std::atomic<int> m_putOffSaves{0};

    std::atomic<bool> m_closed{false};
    std::atomic<bool> m_ended{false};
    bool m_countingCopy = false;

    std::mutex m_failureLock;  // guards the line below
    CString m_saveFailure;     // shown by the window, then emptied
    std::atomic<bool> m_failureShown{false};  // asked once until a save succeeds
    std::atomic<bool> m_unreadableTold{false};  // an unreadable file is told once
};

// Compares two texts as multibyte text of the ANSI code page: a double-byte
// character compares as one unit by its two-byte code. For GBK this is the
// order of the unsigned bytes.
int CompareStoreText(const CString& a, const CString& b);
// The decimal value of the leading digits (leading blanks and one sign
// allowed); 0 when there are none.
long long StoreTextNumber(const CString& text);

template <typename Compare>
void CClassStore::QuickSortRange(int lo, int hi, int column, BOOL ascending, Compare compare)
{
    ItemsLock lock(m_itemsLock);
    int count = GetItemCount();
    if (lo < 0 || hi >= count || lo >= hi)
        return;
    // On the array itself: the lock is held, and i and j stay within lo..hi.
    CStoreItem** items = m_items.GetData();
    // The pivot is a copy: the swaps below move the record it came from.
    CStoreItem* pivotItem = items[(lo + hi) / 2];
    // The list's order against the pivot: the column in the chosen
    // direction, then the order among equals.
    auto order = [&](CStoreItem* item) {
        const int byColumn = compare(item, pivotItem);
        if (byColumn != 0)
            return (byColumn < 0) == static_cast<bool>(ascending) ? -1 : 1;
        return CompareTies(*item, *pivotItem, column, ascending);
    };
    int i = lo, j = hi;
    do {
        while (order(items[i]) < 0 && i < hi)
            ++i;
        while (order(items[j]) > 0 && j > lo)
            --j;
        if (i > j)
            break;
        std::swap(items[i], items[j]);
        ++i;
        --j;
    } while (i <= j);
    if (lo < j)
        SortRange(lo, j, column, ascending);
    if (i < hi)
        SortRange(i, hi, column, ascending);
}

// CStoreSearchTask: runs the store's Search on a pool thread.
class CStoreSearchTask : public tavrin::ClaimedCall {
public:
    CStoreSearchTask(CClassStore* store, tavrin::OwnerState* state, std::atomic<int>* busy, const CString& text,
                     int within)
        : ClaimedCall(state, busy, [store, text, within] { store->Search(text, within); })
    {
    }
};
