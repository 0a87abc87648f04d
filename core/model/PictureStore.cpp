/*
 * Implements the photo album store: each photo's record is read from and written to its XML
 * element, the list is sorted by photo fields, and the provider's operations are started on the
 * store's pool. Comment, update and delete starts claim a busy flag and post a task that holds it.
 * Uploads claim nothing at start; their body is queued at once, and the provider's Upload hands it
 * to RunUploads, which claims the upload flag itself and drains the queue first in, first out.
 * LoadItems makes the missing thumbnails before it takes the items lock, then rebuilds the list.
 */
#include "core/model/PictureStore.h"

#include "core/model/Thumbnail.h"
#include "core/services/HtmlTags.h"

#include <cstdlib>

namespace {

// Set while a started upload's task runs Upload: its body is queued already.
thread_local bool t_startedBodyQueued = false;

void WriteChild(CXmlCursor* cursor, const char* name, const CString& value)
{
    // Writes only when FindChildElem finds the child, then steps the file back out of it so the
    // next child is looked up from the parent again.
    if (cursor->FindChildElem(name, TRUE)) {
        cursor->SetData(value);
        cursor->GetFile().OutOfElem(cursor->GetId());
    }
}

} // namespace

void CPictureItem::ReadXml(CPictureItem* item, CXmlCursor* cursor)
{
    CStoreItem::ReadXml(item, cursor);
    item->m_click = cursor->GetChildData("click");
    item->m_commentNum = cursor->GetChildData("comment_num");
    item->m_uploadTime = cursor->GetChildData("upload_time");
    item->m_tile = cursor->GetChildData("tile");
    item->m_uploadUser = cursor->GetChildData("upload_user");
    // These two are attributes of the element, not children.
    item->m_smallId = cursor->GetAttrib("small_id");
    item->m_status = cursor->GetAttrib("status");
}

void CPictureItem::WriteXml(CPictureItem* item, CXmlCursor* cursor)
{
    CStoreItem::WriteXml(item, cursor);
    WriteChild(cursor, "click", item->m_click);
    WriteChild(cursor, "comment_num", item->m_commentNum);
    WriteChild(cursor, "upload_time", item->m_uploadTime);
    WriteChild(cursor, "tile", item->m_tile);
    WriteChild(cursor, "upload_user", item->m_uploadUser);
    cursor->SetAttrib("small_id", item->m_smallId);
    cursor->SetAttrib("status", item->m_status);
}

CPictureStore::CPictureStore()
{
    // FALSE sorts descending, so the newest upload comes first.
    SetSort(kInitialSortColumn, FALSE);
    SetXmlFileName("picture.xml");
    SetRootName("picture");
}

CPictureStore::~CPictureStore()
{
    SaveAtEnd();
}

CString CPictureStore::GetAuthImagePath(CString)
{
    return GetClassFolder() + "\\auth_picture.gif";
}

BOOL CPictureStore::IsBusy()
{
    return m_deleteBusy.load() || m_updateBusy.load() || m_uploadBusy.load() || m_commentBusy.load();
}

BOOL CPictureStore::IsWritingDocument()
{
    // Unlike IsBusy, a running delete is not counted here.
    return m_updateBusy.load() || m_uploadBusy.load() || m_commentBusy.load();
}

void CPictureStore::AbortRequests()
{
    m_updateClient.Abort();
    m_uploadClient.Abort();
    m_commentClient.Abort();
    m_deleteClient.Abort();
}

// Base bodies: the providers override them.
void CPictureStore::SendComment(CString, CString, CString, int) {}
CString CPictureStore::RenderUploadPage() { return CString(); }
void CPictureStore::Upload(CByteArray&, int) {}
void CPictureStore::UpdateIndex(CStringArray&, int) {}
void CPictureStore::Delete(CStringArray&, int) {}
CString CPictureStore::RenderThumbnails(int, int, int) { return CString(); }

void CPictureStore::StartUpdate(const CStringArray& ids, int mode)
{
    // Nothing is posted when the claim fails; a task the pool refuses is deleted, which clears the
    // flag again.
    if (ClaimFor(m_updateBusy, m_updateClient))
        m_state.Post(m_pool, new CPictureUpdateTask(this, &m_state, &m_updateBusy, ids, mode));
}

void CPictureStore::StopUpdate()
{
    // Aborts only while an update holds the flag, so a stop with no update running leaves the
    // client alone.
    if (m_updateBusy.load())
        m_updateClient.Abort();
}

void CPictureStore::StartUpload(const CByteArray& form, int param)
{
    // No flag is claimed: several uploads may be posted at once, and each task carries a null busy
    // pointer.
    if (IsClosing())
        return;
    // Queued here: tasks on several workers would queue their bodies in any
    // order. A body whose task is dropped goes with the closing store.
    PushUpload(CString(reinterpret_cast<const char*>(form.GetData()), static_cast<int>(form.GetSize())));
    m_state.Post(m_pool, new CPictureUploadTask(this, &m_state, form, param));
}

void CPictureStore::RunStartedUpload(CByteArray& form, int param)
{
    // Set for the duration of Upload and cleared by the destructor even when Upload throws, so a
    // later call on this worker is not taken for a started one.
    struct Queued {
        Queued() { t_startedBodyQueued = true; }
        ~Queued() { t_startedBodyQueued = false; }
    } queued;
    Upload(form, param);
}

void CPictureStore::StartComment(CString first, CString text, CString pictureId, int param)
{
    if (ClaimFor(m_commentBusy, m_commentClient))
        m_state.Post(m_pool, new CPictureCommentTask(this, &m_state, &m_commentBusy, first, text, pictureId, param));
}

void CPictureStore::DeleteItems(const CStringArray& custoIds, BOOL localOnly, int param)
{
    if (m_deleteBusy.load())
        return;
    if (!localOnly) {
        if (ClaimFor(m_deleteBusy, m_deleteClient))
            m_state.Post(m_pool, new CPictureDeleteTask(this, &m_state, &m_deleteBusy, custoIds, TakeAskedRecords(custoIds), param));
        return;
    }
    DeleteLocally(custoIds);
}

void CPictureStore::PushUpload(const CString& body)
{
    std::lock_guard<std::mutex> lock(m_uploadLock);
    m_uploads.emplace_back(body.View());
}

bool CPictureStore::TakeUpload(CString* body)
{
    std::lock_guard<std::mutex> lock(m_uploadLock);
    if (m_uploads.empty())
        return false;
    *body = CString(std::move(m_uploads.front()));
    m_uploads.pop_front();
    return true;
}

CString CPictureStore::PopUpload()
{
    CString body;
    // On an empty queue body stays empty.
    TakeUpload(&body);
    return body;
}

void CPictureStore::RunUploads(const CString& body, const std::function<void(const CString&)>& send)
{
    // A direct call to Upload, not made through RunStartedUpload, queues its body here.
    if (!t_startedBodyQueued)
        PushUpload(body);
    // Example: upload A drains the queue while B queues a body and fails to claim; A releases,
    // finds B's body still queued and claims again to send it.
    for (;;) {
        // Refused while another upload runs (it takes the body) or the store
        // closes (queued bodies are dropped with the store).
        if (!m_state.Claim(m_uploadBusy))
            return;
        CString next;
        // Closing stops the sending; bodies still queued stay there.
        while (!IsClosing() && TakeUpload(&next))
            send(next);
        m_state.Release(m_uploadBusy);
        // A body queued after the last take, while this upload still held
        // the flag, found it taken: take it now.
        std::lock_guard<std::mutex> lock(m_uploadLock);
        // The lock is held for this test only; it is dropped when the iteration ends, before the
        // next claim.
        if (m_uploads.empty() || IsClosing())
            return;
    }
}

int CPictureStore::CompareInitialKey(const CStoreItem& a, const CStoreItem& b) const
{
    return CompareStoreText(static_cast<const CPictureItem&>(a).m_uploadTime, static_cast<const CPictureItem&>(b).m_uploadTime);
}

int CPictureStore::CompareCounts(const CStoreItem& a, const CStoreItem& b) const
{
    const CPictureItem& x = static_cast<const CPictureItem&>(a);
    const CPictureItem& y = static_cast<const CPictureItem&>(b);
    // Clicks decide first; the comment count only breaks ties.
    const int byFirst = CompareStoreText(x.m_click, y.m_click);
    return byFirst != 0 ? byFirst : CompareStoreText(x.m_commentNum, y.m_commentNum);
}

void CPictureStore::SortRange(int lo, int hi, int column, BOOL ascending)
{
    // Click and comment counts are compared as numbers through StoreTextNumber, so "9" sorts below
    // "10".
    if (column == 3 || column == 4) {
        CString CPictureItem::*field = column == 3 ? &CPictureItem::m_click : &CPictureItem::m_commentNum;
        QuickSortRange(lo, hi, column, ascending, [field](CStoreItem* a, CStoreItem* b) {
            long long x = StoreTextNumber(static_cast<CPictureItem*>(a)->*field);
            long long y = StoreTextNumber(static_cast<CPictureItem*>(b)->*field);
            return x < y ? -1 : (x > y ? 1 : 0);
        });
        return;
    }
    CString CPictureItem::*field = nullptr;
    switch (column) {
    case 1: field = &CPictureItem::m_tile; break;
    case 2: field = &CPictureItem::m_uploadUser; break;
    case 5: field = &CPictureItem::m_uploadTime; break;
    // Any other column, 0 included, leaves the range as it is.
    default: return;
    }
    QuickSortRange(lo, hi, column, ascending, [field](CStoreItem* a, CStoreItem* b) {
        return CompareStoreText(static_cast<CPictureItem*>(a)->*field, static_cast<CPictureItem*>(b)->*field);
    });
}

void CPictureStore::LoadItems(BOOL reload)
{
    // Decoding photos takes long: done before the items lock is taken, so the
    // window thread is never held up by it.
    CString folder = GetClassFolder();
    // Skipped when the class has no folder or when IsCountingCopy holds.
    if (!folder.IsEmpty() && !IsCountingCopy())
        tavrin::MakeMissingThumbnails(folder + "\\pictures");

    ItemsLock lock = LockItems();
    CurrentRecordKeeper current(*this);
    CXmlCursor cursor(Xml());
    if (!BeginItemsLoad(cursor, reload))
        return;
    // The body runs first for the element BeginItemsLoad left the cursor on, then for each
    // following element.
    do {
        CPictureItem* item = new CPictureItem;
        item->m_element = cursor.GetNode();
        item->m_tile = cursor.GetChildData("tile");
        // The title is shown without HTML tags and leading whitespace.
        StripHtmlTags(item->m_tile);
        item->m_tile.TrimLeft();
        item->m_uploadUser = cursor.GetChildData("upload_user");
        item->m_uploadTime = cursor.GetChildData("upload_time");
        item->m_click = cursor.GetChildData("click");
        item->m_commentNum = cursor.GetChildData("comment_num");
        item->m_custoId = cursor.GetAttrib("custo_id");
        item->m_id = cursor.GetAttrib("id");
        item->m_smallId = cursor.GetAttrib("small_id");
        // atoi gives 0 for a missing or non-numeric read attribute.
        item->m_read = atoi(cursor.GetAttrib("read"));
        AddItem(item);
    } while (Xml().FindNextElem(TRUE, cursor.GetId()));
    // Re-sorted by the store's current column and direction.
    SortItems(GetSortColumn(), GetSortAscending());
}

CString CPictureItem::GetShownFields() const
{
    // Title, uploader, upload time and small id, in this order.
    return tavrin::JoinShownFields({m_tile, m_uploadUser, m_uploadTime, m_smallId});
}
