// CContactStore: a class's member list ("contact.xml"), one CContactItem per
// member. The provider derives it and implements Update and RenderPage.
#pragma once

#include "core/model/ClassStore.h"
#include "core/services/HttpClient.h"

#include <atomic>
#include <functional>

class CContactItem : public CStoreItem {
public:
    CContactItem() = default;
    CContactItem(const CContactItem& other) = default;
    CContactItem& operator=(const CContactItem& other) = default;
    ~CContactItem() override = default;

    static void ReadXml(CContactItem* item, CXmlCursor* cursor);
    static void WriteXml(CContactItem* item, CXmlCursor* cursor);

    CString GetShownFields() const override;

    CString m_realName;
    CString m_userName;
    CString m_membership;  // tags stripped when the list is loaded
    CString m_lastVisit;
    CString m_visitTime;   // visit count as decimal text
};

class CContactStore : public CClassStore {
public:
    // Newest first, by the last visit.
    static constexpr int kInitialSortColumn = 5;

    CContactStore();
    ~CContactStore() override;

    void SortRange(int lo, int hi, int column, BOOL ascending) override;
    BOOL IsBusy() override;

    // ids: custo_ids of the members to refresh, empty for all; mode 0 member
    // data and visits, 1 visits only.
    virtual void Update(CStringArray& ids, int mode);

    void StartUpdate(const CStringArray& ids, int mode);
    void StopUpdate();
    BOOL IsUpdating() const { return m_busy.load() != 0; }

    CContactItem* GetItem(int index) { return static_cast<CContactItem*>(CClassStore::GetItem(index)); }
    CContactItem* LookupItem(const CString& id, const CString& custoId, int* index)
    {
        return static_cast<CContactItem*>(CClassStore::LookupItem(id, custoId, index));
    }
    CContactItem* FindItem(const CString& id, const CString& custoId)
    {
        return static_cast<CContactItem*>(CClassStore::FindItem(id, custoId));
    }

    void DeleteItems(const CStringArray& custoIds, BOOL localOnly);
    void LoadItems(BOOL reload);

    // Whether the document lists anybody.
    bool HasMembers();
    // For the notes, which are kept only for members: the member pass runs on
    // client, the calling operation's, so that its stop ends it too. It runs
    // under this store's update flag, after the store's own update when one
    // runs; found is asked once the flag is held (that update may have
    // listed whom the caller looks for), and when it holds nothing is read.
    enum class MemberPass { Read, Found, Failed };
    MemberPass RefreshMembers(CHttpClient& client, const std::function<bool()>& found);

protected:
    // The provider's member pass on client: reads the class's member page
    // into the document, saves it and reloads the list; whether the page was
    // read. Nothing here.
    virtual bool ReadMembers(CHttpClient& client);
    // Saves a changed document that holds a member or the "last" mark; false
    // only when that save failed.
    bool SaveMembers();
    void LoadStoredItems() override { LoadItems(TRUE); }
    CClassStore* NewStoreOfKind() override { return new CContactStore; }
    int GetInitialSortColumn() const override { return kInitialSortColumn; }
    int CompareInitialKey(const CStoreItem& a, const CStoreItem& b) const override;
    int CompareCounts(const CStoreItem& a, const CStoreItem& b) const override;
    BOOL HasNumberIds() override { return FALSE; }
    void AbortRequests() override;

    CHttpClient m_connection;
    std::atomic<int> m_busy{0};
};

class CContactUpdateTask : public tavrin::ClaimedCall {
public:
    CContactUpdateTask(CContactStore* store, tavrin::OwnerState* state, std::atomic<int>* busy,
                       const CStringArray& ids, int mode)
        : ClaimedCall(state, busy, [store, ids = tavrin::CopyForTask(ids), mode] { store->Update(*ids, mode); })
    {
    }
};
